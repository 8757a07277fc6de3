#include "engine/ConversionRun.h"

#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/DialogHost.h"
#include "core/OwnFiles.h"
#include "core/PathAliases.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "engine/RunPaths.h"
#include "engine/UGraphicPrint.h"
#include "engine/WordAutomation.h"
#include "engine/WorkPaths.h"
#include "ghostscript/GhostscriptJob.h"
#include "platform/ChildProcess.h"
#include "platform/PrinterSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct Entry {
    QString path;
    int position = -1;
    bool workFile = false;  // made by this run, not selected by the user
    QString source = QString();  // for a work file: the document or picture it holds
};

enum class Kind { Document, Picture, PostScript, Other };

Kind Classify(const QString& path)
{
    // A folder is never converted, whatever its name looks like; nor is
    // anything else that is not a regular file (a FIFO, a device, a link to
    // one): reading it could wait for ever or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Kind::Other;
    const QString name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return Kind::Other;
    const QString whole = name.mid(dot).toUpper();
    if (whole == QLatin1String(".JPEG"))
        return Kind::Picture;
    const QString ext = whole.left(4);
    if (ext == QLatin1String(".DOC") || ext == QLatin1String(".DOT") || ext == QLatin1String(".RTF"))
        return Kind::Document;
    if (ext == QLatin1String(".BMP") || ext == QLatin1String(".JPG") || ext == QLatin1String(".PNG")
        || ext == QLatin1String(".GIF"))
        return Kind::Picture;
    if (ext == QLatin1String(".PS") || ext == QLatin1String(".PRN"))
        return Kind::PostScript;
    return Kind::Other;
}

int IndexIgnoringCase(const QStringList& list, const QString& value)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].compare(value, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void RemoveIgnoringCase(QStringList& list, const QString& value)
{
    const int i = IndexIgnoringCase(list, value);
    if (i >= 0)
        list.removeAt(i);
}

QString JoinPaths(const QList<Entry>& list)
{
    QStringList paths;
    for (const Entry& e : list)
        paths << e.path;
    return paths.join(QStringLiteral("\r\n")).trimmed();
}

void ShowError(const QString& failureText)
{
    MessageDlg(QString(), ReplaceFirst(LangString("Main", "ConvertError", "Beim Konvertieren der Dokumente trat ein Fehler auf:%s"),
                                       QStringLiteral("%s"), QStringLiteral("\n\n") + failureText),
               mtError, MsgButtons({mbOK}));
}

// The file a path leads to, through links and the run's blank-free aliases,
// whether or not it exists yet: two paths with the same identity name the
// same file.
QString FileIdentity(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + '/' + info.fileName();
}

// A private copy of a PostScript file, so that its header can be retagged
// without touching the user's file; nullptr when it cannot be made.
std::unique_ptr<QTemporaryFile> CopyForTagging(const QString& path)
{
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kalvinora-XXXXXX.ps"));
    QFile source(path);
    if (!copy->open() || !source.open(QIODevice::ReadOnly))
        return nullptr;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || copy->write(chunk) != chunk.size())
            return nullptr;
    }
    copy->close();
    if (copy->error() != QFileDevice::NoError)
        return nullptr;
    return copy;
}

class Run {
public:
    Run(ProgramState& state, RunWindow& window) : s(state), w(window) {}

    ConversionReport Execute();

private:
    void Classify();
    void DropVanishedFiles();
    // False when the PDFs are to be encrypted and cannot be (no owner
    // password given, a password the cipher cannot hold): the run then
    // converts nothing.
    bool AskOwnerPassword();
    void WordSection();
    void PictureSection();
    void PostScriptSection();
    void Close();

    // After each document and picture; true when the run was cancelled.
    bool CommonTail(const Entry& source, bool document);
    // Runs one Ghostscript job; false (reported) when Ghostscript failed on
    // it or its output would replace a file the run must keep. Messages name
    // sourceName, or the user's files given in sources. bookmarks: the
    // outline titles of a combined job's inputs.
    bool Job(bool tagHeader, const QString& sourceName, const QString& sources = QString(),
             const QStringList& bookmarks = QStringList());
    // Why an output of sourceName may not be written to file: it is one of
    // the selected files, or this run wrote it already. Empty when it may.
    QString OutputRefusal(const QString& file) const;
    // False (reported) when the file is empty: Ghostscript would make a blank
    // page of it and the run would count that as converted.
    bool HasContent(const QString& file, const QString& sourceName);
    void ItemFailed(const QString& file, const QString& reason);
    // A section ended early: said at once, or in the window's summary.
    void SectionError(const QString& text);

    ProgramState& s;
    RunWindow& w;
    ConversionReport report;

    QList<Entry> docList, grafikList, psList;
    QStringList delList, bakList;
    QString runOwnerPassword;
    QString psInput;
    QString outputPath;

    // Identities of every file the user selected (converted, refused or
    // gone: none of them is ever changed) and of the outputs written so far.
    QSet<QString> selected, outputs;
};

void Run::SectionError(const QString& text)
{
    if (w.SumsUpRuns())
        report.SectionErrors << text;
    else
        ShowError(text);
}

void Run::ItemFailed(const QString& file, const QString& reason)
{
    WriteProtocol(QStringLiteral("Fehler: ") + file + QStringLiteral(": ") + reason);
    report.Failures << file + QStringLiteral(": ") + reason;
}

QString Run::OutputRefusal(const QString& file) const
{
    const QString identity = FileIdentity(file);
    if (!selected.contains(identity) && !outputs.contains(identity))
        return QString();
    return ReplaceFirst(LangString("Main", "OutputInUse", "Die Ausgabedatei %s ist eine der ausgewählten Dateien oder wurde in diesem Lauf schon für eine andere Datei geschrieben; sie wird nicht überschrieben. Bitte benennen Sie die Datei um."),
                        QStringLiteral("%s"), identity);
}

bool Run::Job(bool tagHeader, const QString& sourceName, const QString& sources, const QStringList& bookmarks)
{
    // Two sources of the same name, or an output named like a selected
    // file: the second would silently replace the first. Page 1 is known
    // before the job; the job asks again for every page it wrote.
    const QString refusal = OutputRefusal(GsFirstOutputFile(s, outputPath));
    if (!refusal.isEmpty()) {
        ItemFailed(sourceName, refusal);
        return false;
    }
    GsJobFiles files;
    files.source = sources.isEmpty() ? sourceName : sources;
    files.refusal = [this](const QString& file) { return OutputRefusal(file); };
    files.bookmarks = bookmarks;
    bool converted = true;
    try {
        PsToPdf(s, tagHeader, psInput, outputPath, runOwnerPassword, &files);
    } catch (const ItemFailure& f) {
        ItemFailed(sourceName, f.Message());
        converted = false;
    }
    // Pages that did take their place are outputs of this run all the same.
    for (const QString& file : std::as_const(files.written))
        outputs.insert(FileIdentity(file));
    // For the window's summary: the file itself, not the blank-free alias it
    // was written through.
    if (converted && !files.written.isEmpty())
        report.Outputs << FileIdentity(files.written.first());
    return converted;
}

bool Run::HasContent(const QString& file, const QString& sourceName)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > 0)
        return true;
    ItemFailed(sourceName, ReplaceFirst(LangString("Main", "EmptyInput", "Die Datei %s ist leer; es gibt nichts zu konvertieren."),
                                        QStringLiteral("%s"), FileIdentity(file)));
    return false;
}

void Run::Classify()
{
    const QStringList selectedFiles = s.SelectedFiles();
    for (const QString& path : selectedFiles)
        selected.insert(FileIdentity(path));
    for (const QString& path : selectedFiles) {
        const Entry e{path, IndexIgnoringCase(s.SelectionOrder, path)};
        switch (::Classify(path)) {
        case Kind::Document: docList << e; break;
        case Kind::Picture: grafikList << e; break;
        case Kind::PostScript: psList << e; break;
        case Kind::Other: break;
        }
    }
    const int refused = int(selectedFiles.size() - docList.size() - grafikList.size() - psList.size());
    report.Refused = refused;
    for (const QString& path : selectedFiles) {
        if (::Classify(path) == Kind::Other)
            report.RefusedFiles << path;
    }
    if (w.SumsUpRuns())
        return;
    const QString end = LangString(
        "Main", "GraphicErrorEnd",
        "Entweder haben Sie PDF-Dateien oder Grafikdateien (TIFF/PCX) gewählt, diese Dateien können aber nicht direkt in ein anderes Format konvertiert werden! Um Grafiken zu konvertieren, fügen Sie diese bitte in ein Worddokument ein und konvertieren Sie dieses dann.");
    if (refused == 1)
        MessageDlg(LangString("Main", "GraphicError1", "Eine ausgewählte Datei wird nicht konvertiert."), end, mtWarning,
                   MsgButtons({mbOK}));
    else if (refused > 1)
        MessageDlg(ReplaceFirst(LangString("Main", "GraphicErrorMore", "%d ausgewählte Dateien werden nicht konvertiert."),
                                QStringLiteral("%d"), QString::number(refused)),
                   end, mtWarning, MsgButtons({mbOK}));
}

void Run::DropVanishedFiles()
{
    auto drop = [this](QList<Entry>& list, bool mustOpen) {
        const qsizetype at = report.Dropped.size();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const QString& path = list[i].path;
            if (!QFileInfo::exists(path) || (mustOpen && !TryOpen(path))) {
                RemoveIgnoringCase(s.SelectionOrder, path);
                report.Dropped.insert(at, path);
                list.removeAt(i);
            }
        }
    };
    drop(docList, false);
    drop(grafikList, false);
    drop(psList, true);
    WriteProtocol(QStringLiteral("PS: ") + JoinPaths(psList));
    WriteProtocol(QStringLiteral("Doc: ") + JoinPaths(docList));
    WriteProtocol(QStringLiteral("Grafik: ") + JoinPaths(grafikList));
}

bool Run::AskOwnerPassword()
{
    const int d = int(docList.size()), g = int(grafikList.size()), n = int(psList.size());
    if (!EncryptionChosen(s) || d + g + n == 0)
        return true;
    if (s.ProtP.isEmpty()) {
        runOwnerPassword.clear();
        QString password;
        bool save = false;
        if (InputPassword(LangString("Main", "InputPswProt", "Bitte geben Sie das Passwort zum Abschalten vom Dokumentenschutz ein."),
                          password, save)) {
            runOwnerPassword = password;
            if (save && !password.isEmpty())
                s.ProtP = password;
        } else {
            runOwnerPassword.clear();
        }
        w.ProcessPendingEvents();
    }
    // An output that was meant to be encrypted is never delivered without:
    // without an owner password, or with a password the cipher cannot hold,
    // nothing is converted.
    const QString problem = PdfProtectionFor(s, runOwnerPassword);
    if (!problem.isEmpty()) {
        WriteProtocol(QStringLiteral("Fehler: ") + problem);
        report.SectionFailed = true;
        SectionError(problem);
        return false;
    }
    if (s.Bit == 1 || s.Bit == 2)
        CheckGsVer(s, s.Bit == 1 ? 815 : 814);
    report.Encrypted = true;
    return true;
}

bool Run::CommonTail(const Entry& source, bool document)
{
    const QFileInfo work(psInput);
    WriteProtocol(psInput + QStringLiteral(": ") + QString::number(work.exists() ? work.size() : -1));
    // Listed before the job, so that a work file goes even when the job
    // ends the section.
    if (s.DelPS)
        delList << psInput;
    // A printer that returned without writing anything has failed.
    bool converted = HasContent(psInput, source.path);
    if (!converted) {
        // Nothing to queue or convert.
    } else if (s.CombineOutput) {
        psList << Entry{psInput, source.position, true, source.path};
    } else {
        WriteProtocol(QStringLiteral("vor Ps To PDF"));
        converted = Job(true, source.path);
        WriteProtocol(QStringLiteral("nach Ps To PDF"));
        w.StepProgress();
    }
    if (converted)
        ++report.SuccessCount;
    WriteProtocol(document ? QStringLiteral("nächstes Doc") : QStringLiteral("nächste Grafik"));
    w.ProcessPendingEvents();
    return s.CancelRequested;
}

void Run::WordSection()
{
    if (docList.isEmpty())
        return;
    WordAutomation word(s, [this] { w.StepProgress(); });
    // The office works under the run's time limit and cancel, and keeps the
    // window alive while it starts and prints.
    platform::ChildLimits limits;
    limits.timeoutSeconds = s.JobTimeout;
    limits.cancelled = [this] { return s.CancelRequested; };
    const platform::ScopedJobLimits officeLimits(limits);
    try {
        word.StartWord();
        for (const Entry& e : std::as_const(docList)) {
            try {
                word.ConvertWordDocument(e.path);
                psInput = word.PSInput();
                outputPath = word.OutputPath();
            } catch (const ItemFailure& f) {
                // A file that is no document at all: the others still convert.
                ItemFailed(e.path, f.Message());
                if (s.CancelRequested)
                    break;
                continue;
            }
            if (CommonTail(e, true))
                break;
        }
        word.FinishWord();
    } catch (const platform::JobStopped&) {
        // Cancelled while the office started: the run ends as cancelled.
    } catch (const std::exception& e) {
        report.SectionFailed = true;
        SectionError(ExceptionText(e));
    }
    word.ReleaseWord();
}

void Run::PictureSection()
{
    if (grafikList.isEmpty())
        return;
    try {
        w.StepProgress();
        WriteProtocol(QStringLiteral("iPrinter: ") + QString::number(s.PrinterIndex) + QStringLiteral(" - ") + s.Printer);
        if (s.PrinterIndex == -1) {
            s.PrinterIndex = FindPrinterIndex(s.Printer);
            WriteProtocol(QStringLiteral("iPrinter: ") + QString::number(s.PrinterIndex));
        }
        PrinterSystem& printers = PrinterSystem::Instance();
        if (printers.CurrentIndex() != s.PrinterIndex) {
            printers.SelectCurrent(s.PrinterIndex);
            WriteProtocol(QStringLiteral("Printer >") + s.Printer + QStringLiteral("< gesetzt"));
        } else {
            WriteProtocol(QStringLiteral("Printer >") + s.Printer + QStringLiteral("< war bereits gesetzt "));
        }

        for (const Entry& e : std::as_const(grafikList)) {
            WriteProtocol(QStringLiteral("Dokument: ") + e.path);
            TGrafikPrint printer(e.path);
            QString workFile;
            bool printed = false;
            try {
                WriteProtocol(QStringLiteral("Dokument verbunden"));
                workFile = CheckPSPath(s, ReplaceExtension(e.path, QStringLiteral(".ps")));
                psInput = ShortPath(workFile);
                outputPath = DocumentOutputPath(s, e.path);
                WriteProtocol(QStringLiteral("Dokument2: ") + outputPath);
                printer.SetOrientation(s.GrOrientation);
                printer.SetPosition(s.GrPicturePosX, s.GrPicturePosY);
                printer.SetMargins(s.GrBorderLeft, s.GrBorderTop, s.GrBorderRight, s.GrBorderBottom);
                printer.Print(psInput);
                w.StepProgress();
                printed = true;
            } catch (const std::exception& ex) {
                WriteProtocol(QStringLiteral("Exc:") + ExceptionText(ex));
                ItemFailed(e.path, ExceptionText(ex));
            }
            if (printed) {
                if (CommonTail(e, false))
                    break;
            } else {
                // What was printed of it is of no use to anyone.
                if (!workFile.isEmpty())
                    RemoveOwnFile(workFile);
                w.ProcessPendingEvents();
                if (s.CancelRequested)
                    break;
            }
        }
        w.StepProgress();
    } catch (const std::exception& e) {
        report.SectionFailed = true;
        SectionError(ExceptionText(e));
    }
}

void Run::PostScriptSection()
{
    // What the documents and pictures queued for a combined job have
    // counted; -1 outside a combined job.
    int combinedQueued = -1;
    try {
        if (s.CombineOutput) {
            // An empty file adds nothing to the combined document.
            QList<Entry> usable;
            for (const Entry& e : std::as_const(psList)) {
                if (e.workFile || HasContent(e.path, e.path))
                    usable << e;
            }
            psList = usable;
        }
        if (s.CombineOutput && !psList.isEmpty()) {
            std::stable_sort(psList.begin(), psList.end(),
                             [](const Entry& a, const Entry& b) { return a.position < b.position; });
            const QString first = s.SelectionOrder.isEmpty() ? psList.first().path : s.SelectionOrder.first();
            outputPath = CheckOutPath(s, first);
            QStringList inputs;
            for (const Entry& e : std::as_const(psList))
                inputs << ShortPath(e.path);
            bool tag = QFileInfo(first).suffix().toLower() != QLatin1String("ps");
            // The header that gets the title is the first input's. When that
            // is the user's own file, a copy is tagged: the program never
            // rewrites a file it was given.
            std::unique_ptr<QTemporaryFile> titleCopy;
            if (tag && s.OutputFormat == ofPDF && !psList.first().workFile) {
                titleCopy = CopyForTagging(psList.first().path);
                if (titleCopy)
                    inputs.first() = ShortPath(titleCopy->fileName());
                else
                    tag = false;
            }
            psInput = inputs.join(' ');
            WriteProtocol(QStringLiteral("PS Dokumente ") + outputPath);
            combinedQueued = report.SuccessCount;
            int selectedInputs = 0;
            for (const Entry& e : std::as_const(psList)) {
                if (IndexIgnoringCase(s.SelectionOrder, e.path) >= 0)
                    ++selectedInputs;
            }
            QStringList sources, bookmarks;
            for (const Entry& e : std::as_const(psList)) {
                sources << (e.workFile ? e.source : e.path);
                // Each part is found under the name of the file the user chose.
                bookmarks << QFileInfo(sources.last()).completeBaseName();
            }
            if (Job(tag, first, sources.join(QStringLiteral(", ")), bookmarks)) {
                if (s.RenamePS) {
                    for (const Entry& e : std::as_const(psList)) {
                        if (IndexIgnoringCase(s.SelectionOrder, e.path) >= 0)
                            bakList << e.path;
                    }
                }
                report.SuccessCount += selectedInputs;
            } else {
                // Nothing of the combined document exists: nothing counts.
                report.SuccessCount -= combinedQueued;
            }
            combinedQueued = -1;
            w.StepProgress();
            w.ProcessPendingEvents();
        } else if (!s.CombineOutput) {
            for (const Entry& e : std::as_const(psList)) {
                psInput = ShortPath(e.path);
                outputPath = CheckOutPath(s, e.path);
                WriteProtocol(QStringLiteral("PS Dokumente ") + outputPath);
                const bool converted = HasContent(e.path, e.path) && Job(false, e.path);
                if (converted && s.RenamePS)
                    bakList << e.path;
                w.StepProgress();
                if (converted)
                    ++report.SuccessCount;
                w.ProcessPendingEvents();
                if (s.CancelRequested)
                    break;
            }
        }
    } catch (const std::exception& e) {
        if (combinedQueued >= 0)
            report.SuccessCount -= combinedQueued;
        report.SectionFailed = true;
        SectionError(ExceptionText(e));
    }
}

void Run::Close()
{
    w.SetRunning(false);
    docList.clear();
    grafikList.clear();
    psList.clear();
    // Only what the run made goes: a work file that is no longer the file
    // the run created (a link or another file put in its place in a shared
    // work folder) stays, and so does whatever a link leads to.
    for (const QString& path : std::as_const(delList)) {
        RemoveOwnFile(UnaliasPath(path));
        WriteProtocol(QStringLiteral("Löschen: ") + path);
    }
    delList.clear();
    for (const QString& path : std::as_const(bakList)) {
        const QString bak = path + QStringLiteral(".bak");
        // The rename replaces an older backup whole; a selected file of
        // that name is the user's and stays.
        const bool renamed = !selected.contains(FileIdentity(bak))
                             && std::rename(QFile::encodeName(path).constData(), QFile::encodeName(bak).constData()) == 0;
        WriteProtocol(QStringLiteral("Rename to bak: ") + path + QStringLiteral(" - ")
                      + (renamed ? QStringLiteral("True") : QStringLiteral("False")));
    }
    bakList.clear();
    ReleaseShortPaths();
    w.SetProgressPosition(0);
    w.SetBusyCursor(false);
    s.RefreshFileList();
    report.Cancelled = s.CancelRequested;
    if (w.SumsUpRuns()) {
        w.ShowRunSummary(report);
        return;
    }
    if (!report.Failures.isEmpty())
        ShowError(report.Failures.join('\n'));
    if (report.SuccessCount > 0)
        MessageDlg(QString(),
                   ReplaceFirst(LangString("Main", "ConvertSuccess", "Es wurde(n) %d Dokument(e) erfolgreich konvertiert."),
                                QStringLiteral("%d"), QString::number(report.SuccessCount)),
                   mtInformation, MsgButtons({mbOK}));
}

ConversionReport Run::Execute()
{
    if (s.SelectedFiles().isEmpty()) {
        MessageDlg(QString(), LangString("Main", "NoDocs", "Es waren keine Dokumente für die Konvertierung ausgewählt."),
                   mtError, MsgButtons({mbOK}));
        return report;
    }
    if (!s.ChosenGhostscript) {
        MessageDlg(QString(),
                   ReplaceFirst(LangString("Main", "NoGsWin32c",
                                           "Ghostscript (%s) wurde nicht gefunden. Bitte überprüfen Sie, ob Ghostscript installiert ist und ob Ghostscript in den Einstellungen korrekt eingetragen ist."),
                                QStringLiteral("%s"), QStringLiteral("gs")),
                   mtError, MsgButtons({mbOK}));
        return report;
    }
    report.Started = true;

    s.CancelRequested = false;
    w.SetRunning(true);
    w.SetBusyCursor(true);
    const QString hashes(46, '#');
    WriteProtocol(hashes);
    WriteProtocol(QStringLiteral("Start"));
    WriteProtocol(hashes);

    Classify();
    DropVanishedFiles();

    const int d = int(docList.size()), g = int(grafikList.size()), n = int(psList.size());
    w.SetProgressMaximum(2 * d + 2 * g + n + 3 + (d > 0 ? 1 : 0) + (g > 0 ? 1 : 0));
    w.SetProgressPosition(0);

    report.SuccessCount = 0;
    if (AskOwnerPassword()) {
        WordSection();
        PictureSection();
        PostScriptSection();
    }
    Close();
    return report;
}

}  // namespace

ConversionReport ButtonStartClick(ProgramState& state, RunWindow& window)
{
    Run run(state, window);
    return run.Execute();
}

void ButtonCancelClick(ProgramState& state) { state.CancelRequested = true; }
