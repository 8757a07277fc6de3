#include "engine/WordAutomation.h"

#include "platform/ChildProcess.h"
#include "platform/Failure.h"

#include "core/LanguageFile.h"
#include "core/OwnFiles.h"
#include "core/ProgramState.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "engine/RunPaths.h"
#include "engine/WorkPaths.h"

#include <QStringList>

namespace {

// No document application is there: no front end chose one, the one chosen
// gave no connection, or it is gone.
platform::Failure NoApplication() { return platform::Failure(platform::FailureKind::NotConnected, QString()); }

// Until a front end chooses one, there is no document application.
std::shared_ptr<OfficeApplication> NoBackend() { throw NoApplication(); }

OfficeConnector& Backend()
{
    static OfficeConnector connector = NoBackend;
    return connector;
}

OfficeConnector& Factory()
{
    static OfficeConnector connector = Backend();
    return connector;
}

const QString kWinword = QStringLiteral("Winword");

// Everything before the last "/" (the root stays "/").
QString DirectoryPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString FileNamePart(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

QString NoDocPrintText(const QString& message)
{
    return FillPlaceholders(
        // clang-format off
        LangString("Main", "NoDocPrint", "Der Zugriff auf die COM-Schnittstelle vom %s-Dokument schlug fehl (%s). Starten Sie Windows neu und versuchen Sie es erneut. Sollte dieser Fehler erneut auftreten, versuchen Sie einen anderen Druckertreiber oder verkleinern Sie das Dokument."),
        // clang-format on
        {kWinword, message});
}

UniCodeException NoDocPrint(const QString& message) { return UniCodeException(NoDocPrintText(message)); }

// The document application could not open the file; carries its reason as
// the user reads it.
struct OpenFailure : UniCodeException {
    using UniCodeException::UniCodeException;
};

// A print that did not come about: said in the log, and what was printed
// of it removed.
void DropPrint(const QString& why, const QString& workFile)
{
    WriteProtocol(QStringLiteral("Exc:") + why);
    if (!workFile.isEmpty())
        RemoveOwnFile(workFile);
}

// The rest of a document's print in the background, failing as the print
// itself would: stopped by cancel or the time limit, the document fails by
// name; otherwise the Word section ends. A work file that did not come
// about is removed.
std::function<void()> BackgroundPrint(std::function<void()> rest, const QString& path, const QString& workFile,
                                      int timeoutSeconds)
{
    return [rest = std::move(rest), path, workFile, timeoutSeconds] {
        try {
            rest();
        } catch (const platform::JobStopped& stopped) {
            DropPrint(QString::fromUtf8(stopped.what()), workFile);
            throw ItemFailure(JobStoppedMessage(path, stopped.TimedOut(), timeoutSeconds));
        } catch (const std::exception& e) {
            const QString message = ExceptionText(e);
            DropPrint(message, workFile);
            throw NoDocPrint(message);
        }
    };
}

}  // namespace

OfficeConnector OfficeApplicationFactory() { return Factory(); }

OfficeConnector SetOfficeApplicationFactory(OfficeConnector connector)
{
    OfficeConnector previous = Factory();
    Factory() = connector ? std::move(connector) : Backend();
    return previous;
}

void SetOfficeBackend(OfficeConnector backend)
{
    Backend() = backend ? std::move(backend) : OfficeConnector(NoBackend);
    Factory() = Backend();
}

WordAutomation::WordAutomation(const ProgramState& state, std::function<void()> stepProgress, OfficeConnector connector)
    : m_state(state), m_stepProgress(std::move(stepProgress)), m_connector(std::move(connector))
{}

WordAutomation::~WordAutomation() { ReleaseWord(); }

void WordAutomation::StepProgress()
{
    if (m_stepProgress)
        m_stepProgress();
}

void WordAutomation::StartWord()
{
    const OfficeConnector connect = m_connector ? m_connector : OfficeApplicationFactory();
    auto attempt = [&] {
        std::shared_ptr<OfficeApplication> app = connect();
        if (!app)
            throw NoApplication();
        return app;
    };
    m_app.reset();
    try {
        m_app = attempt();
    } catch (const platform::JobStopped&) {
        throw;  // cancelled while the application started
    } catch (const std::exception&) {
        try {
            m_app = attempt();
        } catch (const platform::JobStopped&) {
            throw;
        } catch (const std::exception& e) {
            throw UniCodeException(FillPlaceholders(
                // clang-format off
                LangString("Main", "NoConnect", "Der Zugriff auf die COM-Schnittstelle von %s wurde verweigert (%s). Dieser Fehler lässt sich im Allgemeinen durch die Neuinstallation oder Reperaturinstallation von %s beheben."),
                // clang-format on
                {kWinword, ExceptionText(e), kWinword}));
        }
    }
    WriteProtocol(QStringLiteral("WordApp verbunden"));
    StepProgress();

    m_savedPrinter = m_app->ActivePrinter();
    try {
        m_app->SetActivePrinter(m_state.Printer);
    } catch (const std::exception& e) {
        throw UniCodeException(FillPlaceholders(
            LangString("Main", "NoSetPrinter", "Der gewählte Drucker \"%s\" konnte nicht eingestellt werden (%s)."),
            {m_state.Printer, ExceptionText(e)}));
    }
    StepProgress();
    WriteProtocol(QStringLiteral("Printer >") + m_app->ActivePrinter() + QStringLiteral("< gesetzt"));
}

void WordAutomation::ConvertWordDocument(const QString& path)
{
    // The application was ended because a document took too long: the next
    // document gets a fresh one, with the printer set again.
    if (!m_app && m_reconnect) {
        const OfficeConnector connect = m_connector ? m_connector : OfficeApplicationFactory();
        try {
            m_app = connect();
            if (m_app)
                m_app->SetActivePrinter(m_state.Printer);
        } catch (const platform::JobStopped&) {
            throw;
        } catch (const std::exception& e) {
            m_app.reset();
            throw NoDocPrint(ExceptionText(e));
        }
        m_reconnect = false;
    }
    if (!m_app)
        throw NoDocPrint(FailureText(NoApplication()));

    std::shared_ptr<OfficeDocument> doc;
    const QString dir = ShortPath(DirectoryPart(path));
    const QString name = FileNamePart(path);
    WriteProtocol(QStringLiteral("Dokument: ") + path);

    m_backgroundPrint = {};
    bool savedReverse = false;
    bool reverseSwitched = false;
    bool alreadyOpen = false;
    // What was printed of a document that failed is of no use to anyone.
    QString workFile;
    try {
        const int count = m_app->DocumentsCount();
        for (int i = 1; i <= count; ++i) {
            std::shared_ptr<OfficeDocument> open = m_app->DocumentsItem(i);
            // Exactly the same path: a document whose name differs in letter
            // case is another file here.
            if (open->FullName() == path) {
                alreadyOpen = true;
                doc = open;
                break;
            }
        }
        if (!alreadyOpen) {
            m_app->ChangeFileOpenDirectory(dir);
            try {
                doc = m_app->DocumentsOpen(name);
            } catch (const platform::JobStopped&) {
                throw;
            } catch (const std::exception& e) {
                throw OpenFailure(ExceptionText(e));
            }
        }
        WriteProtocol(QStringLiteral("Dokument verbunden"));

        workFile = CheckPSPath(m_state, ReplaceExtension(path, QStringLiteral(".ps")));
        m_psInput = ShortPath(workFile);
        m_outputPath = DocumentOutputPath(m_state, path);
        WriteProtocol(QStringLiteral("Dokument2: ") + m_outputPath);

        savedReverse = m_app->PrintReverse();
        WriteProtocol(QStringLiteral("Print Revers ausgelesen"));
        m_app->SetPrintReverse(false);
        reverseSwitched = true;
        WriteProtocol(QStringLiteral("Print Revers gesetzt"));

        doc->SetSubdocumentsExpanded(true);
        WriteProtocol(QStringLiteral("SubDoc OK"));

        // Cancelled since the document was opened: nothing more is made of it.
        if (const platform::ChildLimits* limits = platform::CurrentJobLimits();
            limits && limits->cancelled && limits->cancelled())
            throw ItemFailure(JobStoppedMessage(path, false, m_state.JobTimeout));
        WriteProtocol(QStringLiteral("Vor Dok gedruckt"));
        const bool background = m_background && doc->PrintsInBackground();
        doc->PrintOut(background, m_psInput, 0, 1, 0, true);
        if (std::function<void()> rest = background ? doc->TakeBackgroundPrint() : nullptr)
            m_backgroundPrint = BackgroundPrint(std::move(rest), path, workFile, m_state.JobTimeout);
        WriteProtocol(QStringLiteral("Dok. gedruckt"));

        m_app->SetPrintReverse(savedReverse);
        reverseSwitched = false;
        WriteProtocol(QStringLiteral("Print Rev. rueckgesetzt"));

        if (!alreadyOpen)
            doc->Close(false);
        WriteProtocol(QStringLiteral("Dok CLose"));
        WriteProtocol(QStringLiteral("Dok. geschlossen"));
        StepProgress();
    } catch (const platform::JobStopped& stopped) {
        // The application was ended with the job: this document fails by
        // name, and a later one starts the application again.
        m_backgroundPrint = {};
        DropPrint(QString::fromUtf8(stopped.what()), workFile);
        m_app.reset();
        m_reconnect = true;
        throw ItemFailure(JobStoppedMessage(path, stopped.TimedOut(), m_state.JobTimeout));
    } catch (const std::exception& e) {
        m_backgroundPrint = {};
        const QString message = ExceptionText(e);
        DropPrint(message, workFile);
        WriteProtocol(QStringLiteral("Exc Disconnect"));
        WriteProtocol(QStringLiteral("Exc Doc Free"));
        // The user's reverse-order option is not left switched off because
        // one document failed.
        if (reverseSwitched) {
            try {
                m_app->SetPrintReverse(savedReverse);
                WriteProtocol(QStringLiteral("Print Rev. rueckgesetzt"));
            } catch (const std::exception&) {}
        }
        // A file that cannot be opened as a document, or that gets no work
        // file, is that file's failure: the other documents still convert.
        if (dynamic_cast<const ItemFailure*>(&e)) {
            if (doc && !alreadyOpen) {
                try {
                    doc->Close(false);
                } catch (const std::exception&) {}
            }
            throw;
        }
        if (dynamic_cast<const OpenFailure*>(&e))
            throw ItemFailure(NoDocPrintText(message));
        throw NoDocPrint(message);
    }
    doc.reset();
}

void WordAutomation::FinishWord()
{
    // Ended with a job that took too long, and no document came after it:
    // nothing is left to put back.
    if (!m_app && m_reconnect)
        return;
    if (!m_app)
        throw NoApplication();
    WriteProtocol(QStringLiteral("vor Printer ruecksetzen"));
    m_app->SetActivePrinter(m_savedPrinter);
    WriteProtocol(QStringLiteral("nach Printer ruecksetzen"));
    StepProgress();
    if (m_app->DocumentsCount() == 0)
        m_app->Quit();
    else
        m_app->SetVisible(true);
}

void WordAutomation::ReleaseWord() noexcept { m_app.reset(); }
