/*
 * Imitates the office application that the print code drives, so tests can script its answers and
 * read back everything it was asked. Every application and document call first appends a text line
 * to calls, then throws a std::runtime_error if failures holds a message for that operation. Open
 * documents live in m_documents, and each Document writes into its application's calls and reads
 * its failure tables. Once Quit has run, every later recorded call still lands in calls but then
 * throws. PrintOut writes a short PostScript file whose title tells which document was printed and
 * whether it had unsaved edits.
 */
#include "support/ScriptedOfficeApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

// Spells a flag as "true"/"false" so the logged calls read the same on every platform.
QString Bool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Every scripted error goes through here as a std::runtime_error carrying the message.
[[noreturn]] void Fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

}  // namespace

ScriptedOfficeApplication::ScriptedOfficeApplication() = default;

void ScriptedOfficeApplication::Record(const QString& call) const
{
    // The call is logged before any failure check, so calls also lists calls that then throw.
    calls << call;
    // An application that has quit answers nothing any more.
    if (quit)
        Fail(QStringLiteral("The application has quit."));
}

void ScriptedOfficeApplication::FailIfScripted(const QString& operation) const
{
    // Keys are operation names without arguments: "Documents.Item" fails every index, and setters
    // are keyed with a trailing "=" (for example "Visible=").
    if (failures.contains(operation))
        Fail(failures.value(operation));
}

OfficeConnector ScriptedOfficeApplication::Connector()
{
    // A weak pointer keeps the connector from holding the application alive; if no shared_ptr owns
    // it, or the last one is gone, the connect throws "gone".
    std::weak_ptr<ScriptedOfficeApplication> self = weak_from_this();
    return [self]() -> std::shared_ptr<OfficeApplication> {
        auto app = self.lock();
        if (!app)
            Fail(QStringLiteral("The application is gone."));
        ++app->connectAttempts;
        // Each attempt uses up one scripted failure: with two entries the first two connects throw
        // and the third returns the application, leaving connectAttempts at 3.
        if (!app->connectFailures.isEmpty())
            Fail(app->connectFailures.takeFirst());
        return app;
    };
}

// Adds a document without logging a call, so a test can set up open documents that stay out of
// calls.
std::shared_ptr<ScriptedOfficeApplication::Document> ScriptedOfficeApplication::AddOpenDocument(const QString& fullName,
                                                                                                bool modified)
{
    auto doc = std::make_shared<Document>(*this, fullName);
    doc->modified = modified;
    m_documents.push_back(doc);
    return doc;
}

QStringList ScriptedOfficeApplication::OpenDocuments() const
{
    QStringList names;
    for (const auto& d : m_documents)
        names << d->FullName();
    return names;
}

QString ScriptedOfficeApplication::ActivePrinter() const
{
    Record(QStringLiteral("ActivePrinter"));
    FailIfScripted(QStringLiteral("ActivePrinter"));
    return activePrinter;
}

void ScriptedOfficeApplication::SetActivePrinter(const QString& printerName)
{
    Record(QStringLiteral("ActivePrinter=") + printerName);
    FailIfScripted(QStringLiteral("ActivePrinter="));
    // The match ignores case, but the stored name keeps the spelling from printers.
    const auto known = std::find_if(printers.begin(), printers.end(),
                                    [&](const QString& p) { return p.compare(printerName, Qt::CaseInsensitive) == 0; });
    if (known == printers.end())
        Fail(QStringLiteral("There is a printer error."));
    activePrinter = *known;
}

int ScriptedOfficeApplication::DocumentsCount() const
{
    Record(QStringLiteral("Documents.Count"));
    FailIfScripted(QStringLiteral("Documents.Count"));
    return int(m_documents.size());
}

std::shared_ptr<OfficeDocument> ScriptedOfficeApplication::DocumentsItem(int index) const
{
    Record(QStringLiteral("Documents.Item(%1)").arg(index));
    FailIfScripted(QStringLiteral("Documents.Item"));
    // The index is 1-based: with two documents Item(1) gives m_documents[0], while Item(0) and
    // Item(3) throw.
    if (index < 1 || index > int(m_documents.size()))
        Fail(QStringLiteral("The requested member of the collection does not exist."));
    return m_documents[size_t(index - 1)];
}

void ScriptedOfficeApplication::ChangeFileOpenDirectory(const QString& path)
{
    Record(QStringLiteral("ChangeFileOpenDirectory(%1)").arg(path));
    FailIfScripted(QStringLiteral("ChangeFileOpenDirectory"));
    if (!QFileInfo(path).isDir())
        Fail(QStringLiteral("The folder does not exist."));
    openDirectory = path;
}

std::shared_ptr<OfficeDocument> ScriptedOfficeApplication::DocumentsOpen(const QString& fileName)
{
    Record(QStringLiteral("Documents.Open(%1)").arg(fileName));
    FailIfScripted(QStringLiteral("Documents.Open"));
    // A relative name is joined to the folder last accepted by ChangeFileOpenDirectory.
    const QString path = QDir::isRelativePath(fileName) ? QDir(openDirectory).filePath(fileName) : fileName;
    if (!QFileInfo(path).isFile())
        Fail(QStringLiteral("This file could not be found. (%1)").arg(path));
    // Opening a path that is already open adds a second entry, so Documents.Count grows by one.
    return AddOpenDocument(path);
}

bool ScriptedOfficeApplication::PrintReverse() const
{
    Record(QStringLiteral("Options.PrintReverse"));
    FailIfScripted(QStringLiteral("Options.PrintReverse"));
    return printReverse;
}

void ScriptedOfficeApplication::SetPrintReverse(bool reverse)
{
    Record(QStringLiteral("Options.PrintReverse=") + Bool(reverse));
    FailIfScripted(QStringLiteral("Options.PrintReverse="));
    printReverse = reverse;
}

void ScriptedOfficeApplication::Quit()
{
    Record(QStringLiteral("Quit"));
    FailIfScripted(QStringLiteral("Quit"));
    quit = true;
}

void ScriptedOfficeApplication::SetVisible(bool value)
{
    Record(QStringLiteral("Visible=") + Bool(value));
    FailIfScripted(QStringLiteral("Visible="));
    visible = value;
}

QString ScriptedOfficeApplication::Document::FullName() const { return m_fullName; }

void ScriptedOfficeApplication::Document::SetSubdocumentsExpanded(bool value)
{
    m_app.Record(m_fullName + QStringLiteral(" > Subdocuments.Expanded=") + Bool(value));
    m_app.FailIfScripted(QStringLiteral("Subdocuments.Expanded="));
    expanded = value;
}

void ScriptedOfficeApplication::Document::PrintOut(bool background, const QString& outputFileName, int item, int copies,
                                                   int pageType, bool printToFile)
{
    m_app.Record(m_fullName
                 + QStringLiteral(" > PrintOut(%1,%2,%3,%4,%5,%6)")
                       .arg(Bool(background), outputFileName)
                       .arg(item)
                       .arg(copies)
                       .arg(pageType)
                       .arg(Bool(printToFile)));
    m_app.FailIfScripted(QStringLiteral("PrintOut"));
    // printFailures fails the print of one document, chosen by its full name, while other
    // documents still print.
    if (m_app.printFailures.contains(m_fullName))
        Fail(m_app.printFailures.value(m_fullName));
    // Notes the reverse-order option at each print, so a test can check it was set before printing
    // and restored after.
    m_app.printReverseAtPrint << m_app.printReverse;

    // What a PostScript driver leaves in the file.
    QFile out(outputFileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("The printer output file cannot be written: %1").arg(out.errorString()));
    // Modified documents get " (edited)" in the title, so a test can tell whether unsaved edits
    // reached the output.
    const QString title = QFileInfo(m_fullName).fileName() + (modified ? QStringLiteral(" (edited)") : QString());
    out.write("%!PS-Adobe-3.0\n%%Title: " + title.toUtf8()
              + "\n%%Creator: Scripted driver\n%%For: tester\n%%Pages: 1\n%%EndComments\nshowpage\n%%EOF\n");
}

void ScriptedOfficeApplication::Document::Close(bool saveChanges)
{
    m_app.Record(m_fullName + QStringLiteral(" > Close(%1)").arg(Bool(saveChanges)));
    m_app.FailIfScripted(QStringLiteral("Close"));
    auto& docs = m_app.m_documents;
    // Removal compares object identity; saveChanges only appears in the logged call.
    docs.erase(std::remove_if(docs.begin(), docs.end(), [this](const auto& d) { return d.get() == this; }), docs.end());
}
