/*
 * Builds a non-modal summary of a finished conversion from a ConversionReport and the program
 * state. The constructor first derives the shared output folder and the single output file,
 * because the text and the visibility of both open buttons depend on them. It then writes the
 * escaped rich-text lines, fills one list with every failure, dropped file, refused file and
 * section error, and sizes the window by whether there are problems. The open buttons do nothing
 * until SetOpener has supplied a callback, which then receives the folder or file path.
 */
#include "app/RunSummaryDialog.h"

#include "core/LanguageFile.h"
#include "core/Tools.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Escapes translated and file texts before they join the rich-text label, so a name with < or &
// shows literally.
QString Html(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

RunSummaryDialog::RunSummaryDialog(const ConversionReport& report, const ProgramState& state, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RunSummary"));
    setWindowTitle(LangString("Main", "SummaryCaption", "Ergebnis der Konvertierung"));
    setModal(false);

    // One problem per listed entry; the same count heads the list and decides whether the list
    // shows and how large the dialog opens.
    const int problemCount =
        int(report.Failures.size() + report.Dropped.size() + report.RefusedFiles.size() + report.SectionErrors.size());

    // Where the outputs went: one folder, or next to their inputs.
    QStringList folders;
    // Collects distinct absolute parent folders; with outputs in /a and /b, two folders result,
    // none is kept and the text says the outputs lie next to their inputs.
    for (const QString& output : report.Outputs) {
        const QString folder = QFileInfo(output).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    // Only exactly one folder is kept; no outputs leave it empty as well.
    if (folders.size() == 1)
        m_folder = folders.first();
    // A single output counts only while it exists as a regular file, so the open-file button never
    // offers a file that is gone.
    if (report.Outputs.size() == 1 && QFileInfo(report.Outputs.first()).isFile())
        m_single = report.Outputs.first();

    QStringList lines;
    if (report.SuccessCount > 0)
        lines << QStringLiteral("<b>")
                     + Html(FillPlaceholders(
                         LangString("Main", "ConvertSuccess", "Es wurde(n) %d Dokument(e) erfolgreich konvertiert."),
                         {QString::number(report.SuccessCount)}))
                     + QStringLiteral("</b>");
    else
        lines << QStringLiteral("<b>") + Html(LangString("Main", "SummaryNone", "Es wurde kein Dokument konvertiert."))
                     + QStringLiteral("</b>");
    if (report.Cancelled)
        lines << Html(LangString("Main", "SummaryCancelled", "Die Konvertierung wurde abgebrochen."));
    if (!m_folder.isEmpty())
        lines << Html(FillPlaceholders(LangString("Main", "SummaryWhere", "Die Ausgabe liegt im Ordner %s."),
                                       {QDir::toNativeSeparators(m_folder)}));
    else if (!report.Outputs.isEmpty())
        lines << Html(
            LangString("Main", "SummaryNextToInputs", "Die Ausgaben liegen jeweils neben ihrer Eingabedatei."));
    // Encryption is mentioned only for PDF output with at least one output file.
    if (!report.Outputs.isEmpty() && state.OutputFormat == ofPDF) {
        // Bit 1 gives 40 and 2 gives 128; every other value gives 256.
        if (report.Encrypted)
            lines << Html(FillPlaceholders(
                LangString("Main", "SummaryEncrypted", "Die PDF-Dateien sind mit %s Bit verschlüsselt."),
                {state.Bit == 1   ? QStringLiteral("40")
                 : state.Bit == 2 ? QStringLiteral("128")
                                  : QStringLiteral("256")}));
        else
            lines << Html(LangString("Main", "SummaryNotEncrypted", "Die PDF-Dateien sind nicht verschlüsselt."));
    }
    if (problemCount > 0)
        lines << QStringLiteral("<br><b>")
                     + Html(FillPlaceholders(LangString("Main", "SummaryProblems", "Nicht konvertiert (%d):"),
                                             {QString::number(problemCount)}))
                     + QStringLiteral("</b>");

    // Lines join with <br> because the label is rich text; each translated part was escaped above.
    m_text = new QLabel(lines.join(QStringLiteral("<br>")), this);
    m_text->setObjectName(QStringLiteral("LabelSummary"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Every problem in one list, each with its reason.
    m_problems = new QListWidget(this);
    m_problems->setObjectName(QStringLiteral("ListProblems"));
    m_problems->setWordWrap(true);
    // Several problem lines can be selected at once.
    m_problems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const QString& failure : report.Failures)
        new QListWidgetItem(warning, failure, m_problems);
    const QString dropped =
        LangString("Main", "SummaryDropped", "die Datei ist verschwunden, schreibgeschützt oder in Benutzung");
    for (const QString& file : report.Dropped)
        new QListWidgetItem(warning, file + QStringLiteral(": ") + dropped, m_problems);
    const QString refused = LangString("Main", "SummaryRefused",
                                       "Dateien dieser Art lassen sich nicht direkt konvertieren (PDF, TIFF, PCX)");
    const QString notRegular =
        LangString("Main", "SummaryNotRegular", "keine gewöhnliche Datei (ein Ordner, eine FIFO oder ein Gerät)");
    // A refused path that still exists but is not a regular file gets the not-regular reason; a
    // missing or regular one gets the refused-type reason.
    for (const QString& file : report.RefusedFiles) {
        const QFileInfo info(file);
        new QListWidgetItem(warning,
                            file + QStringLiteral(": ") + (info.exists() && !info.isFile() ? notRegular : refused),
                            m_problems);
    }
    // Section errors carry the critical icon, every other problem the warning icon.
    for (const QString& error : report.SectionErrors)
        new QListWidgetItem(style()->standardIcon(QStyle::SP_MessageBoxCritical), error, m_problems);
    m_problems->setVisible(problemCount > 0);

    auto* buttons = new QDialogButtonBox(this);
    m_openFolder = buttons->addButton(LangString("Main", "SummaryOpenFolder", "Ausgabeordner &öffnen"),
                                      QDialogButtonBox::ActionRole);
    m_openFolder->setObjectName(QStringLiteral("ButtonOpenFolder"));
    // Each open button shows only when its target was found above.
    m_openFolder->setVisible(!m_folder.isEmpty());
    m_openFile =
        buttons->addButton(LangString("Main", "SummaryOpenFile", "&Datei öffnen"), QDialogButtonBox::ActionRole);
    m_openFile->setObjectName(QStringLiteral("ButtonOpenFile"));
    m_openFile->setVisible(!m_single.isEmpty());
    QPushButton* ok = buttons->addButton(LangString("Dialogs", "ButtonOK", "OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // m_open is checked at click time, so SetOpener may be called after the dialog is built.
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        if (m_open)
            m_open(m_folder);
    });
    connect(m_openFile, &QPushButton::clicked, this, [this] {
        if (m_open)
            m_open(m_single);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_problems, 1);
    layout->addWidget(buttons);
    // The larger starting size makes room for the problem list.
    resize(problemCount > 0 ? QSize(560, 360) : QSize(420, 150));
}
