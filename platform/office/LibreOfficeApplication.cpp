#include "platform/office/LibreOfficeApplication.h"

#include "platform/ChildProcess.h"
#include "platform/Failure.h"
#include "platform/PrinterSystem.h"
#include "platform/SystemPaths.h"
#include "platform/office/CallWatchdog.h"
#include "platform/office/DriverPostScript.h"
#include "platform/office/OfficeProcess.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <utility>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/text/SectionFileLink.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XLinkUpdate.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace uno = com::sun::star::uno;
namespace beans = com::sun::star::beans;
namespace bridge = com::sun::star::bridge;
namespace connection = com::sun::star::connection;
namespace container = com::sun::star::container;
namespace document = com::sun::star::document;
namespace frame = com::sun::star::frame;
namespace lang = com::sun::star::lang;
namespace text = com::sun::star::text;
namespace util = com::sun::star::util;

namespace {

int g_startTimeoutMs = 120000;
int g_callTimeoutMs = 300000;

using platform::Failure;
using platform::FailureKind;

rtl::OUString ToOU(const QString& s)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), sal_Int32(s.size()));
}

QString ToQ(const rtl::OUString& s) { return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength()); }

QString FileUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// The office appends where in its sources a failure was raised; the user
// needs only the message.
QString CleanMessage(const rtl::OUString& message)
{
    static const QRegularExpression where(QStringLiteral("\\s+at\\s+\\S+\\.(cxx|hxx|cpp|h):\\d+\\s*$"));
    QString text = ToQ(message);
    text.remove(where);
    return text.trimmed();
}

beans::PropertyValue Property(const char* name, const uno::Any& value)
{
    beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

uno::Sequence<beans::PropertyValue> Properties(const std::vector<beans::PropertyValue>& values)
{
    uno::Sequence<beans::PropertyValue> seq(sal_Int32(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        seq.getArray()[i] = values[i];
    return seq;
}

QString PropertyText(const uno::Sequence<beans::PropertyValue>& values, const char* name)
{
    for (const beans::PropertyValue& p : values) {
        rtl::OUString v;
        if (p.Name.equalsAscii(name) && (p.Value >>= v))
            return ToQ(v);
    }
    return {};
}

// The client side of UNO: made once, and never released, because the
// runtime's own libraries may already be gone when static objects die.
uno::Reference<uno::XComponentContext> LocalContext()
{
    static uno::Reference<uno::XComponentContext>* context = nullptr;
    if (context)
        return *context;
    if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
        qputenv("URE_BOOTSTRAP",
                "vnd.sun.star.pathname:" + QFile::encodeName(OfficeProcess::ProgramFolder()) + "/fundamentalrc");
    // A write to the pipe of an office that has just died must fail the
    // call, not end the program.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);
    try {
        context = new uno::Reference<uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    } catch (const uno::Exception& e) {
        throw Failure(FailureKind::CannotStart, QStringLiteral("LibreOffice (UNO)"), CleanMessage(e.Message));
    }
    return *context;
}

// Whether this thread can wait in an event loop: it is the application's.
bool CanWaitHandlingEvents()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs work on a thread of its own and handles this thread's events until
// it is done; idle is called whenever the wait is about to sleep.
void WaitHandlingEvents(const std::function<void()>& work, const std::function<void()>& idle)
{
    QEventLoop loop;
    std::atomic<bool> done{false};
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QMetaObject::Connection idleConnection;
    if (dispatcher)
        idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, idle);
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec();
    worker.join();
    QObject::disconnect(idleConnection);
}

}  // namespace

// The running office and everything the program keeps about it: the
// application-wide options live here, so that they hold across connections
// like the options of an application that keeps running.
struct OfficeInstance {
    explicit OfficeInstance(const QString& officeFolder) : process(officeFolder) {}

    OfficeProcess process;
    CallWatchdog watchdog{[this] { process.SignalKill(); }};
    uno::Reference<uno::XComponentContext> context;
    uno::Reference<frame::XDesktop2> desktop;
    QString activePrinter;
    bool printReverse = false;
    bool visible = false;
    QString openDirectory;
    bool ended = false;
    // The documents this program opened and has not closed yet. The office
    // is the program's own, started hidden and without a document, so these
    // are all it has open, and nothing needs to be asked of it to list them.
    struct OpenDocument {
        uno::Reference<lang::XComponent> component;
        QString path;
    };
    std::vector<OpenDocument> documents;
    uno::Reference<document::XTypeDetection> detection;

    ~OfficeInstance() { End(false); }

    void Start();
    void PauseWhileStarting();
    void End(bool graceful);
    bool Alive() { return !ended && process.Running(); }

    void CheckUsable() const
    {
        if (ended)
            throw Failure(FailureKind::OfficeClosed, QString());
    }

    [[noreturn]] void Raise(const uno::Exception& e);

    // Runs one call to the office under the watchdog; failures of the
    // office become std::runtime_error.
    //
    // Within a conversion (job limits set on this thread) the call runs on a
    // thread of its own while this one goes on handling the window's events:
    // the window repaints, and cancel ends the office at once. The time
    // limit is the conversion's then, and both end in JobStopped.
    template <class F> auto Call(F&& f) -> decltype(f())
    {
        CheckUsable();
        const platform::ChildLimits* limits = platform::CurrentJobLimits();
        if (limits && CanWaitHandlingEvents())
            return CallHandlingEvents(std::forward<F>(f), *limits);
        try {
            WatchdogScope scope(watchdog, std::chrono::milliseconds(g_callTimeoutMs));
            return f();
        } catch (const uno::Exception& e) {
            Raise(e);
        }
    }

    template <class F> auto CallHandlingEvents(F&& f, const platform::ChildLimits& limits) -> decltype(f())
    {
        using Result = decltype(f());
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
        std::exception_ptr error;
        bool cancelled = false;
        // A call made after cancel (closing the document, putting the
        // printer back) is part of winding up and goes through; only a
        // cancel during the call ends the office.
        const bool cancelledBefore = limits.cancelled && limits.cancelled();
        {
            // No limit: a watchdog that never fires in the life of a program.
            const auto timeout = limits.timeoutSeconds > 0
                                     ? std::chrono::milliseconds(qint64(limits.timeoutSeconds) * 1000)
                                     : std::chrono::milliseconds(std::chrono::hours(24 * 365));
            WatchdogScope scope(watchdog, timeout);
            WaitHandlingEvents(
                [&] {
                    try {
                        if constexpr (std::is_void_v<Result>) {
                            f();
                            result = true;
                        } else {
                            result.emplace(f());
                        }
                    } catch (...) {
                        error = std::current_exception();
                    }
                },
                [&] {
                    if (!cancelled && !cancelledBefore && limits.cancelled && limits.cancelled()) {
                        cancelled = true;
                        process.SignalKill();
                    }
                });
        }
        if (cancelled || watchdog.Expired()) {
            End(false);
            throw platform::JobStopped(!cancelled);
        }
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const uno::Exception& e) {
                Raise(e);
            }
        }
        if constexpr (!std::is_void_v<Result>)
            return std::move(*result);
    }
};

namespace {

std::shared_ptr<OfficeInstance>& RunningInstance()
{
    // Deliberately never destroyed: the exit handler ends the office while
    // the UNO runtime is still there.
    static auto* instance = new std::shared_ptr<OfficeInstance>();
    return *instance;
}

void RegisterExitHandlers()
{
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        std::atexit([] { LibreOfficeApplication::Shutdown(); });
    }
    if (QCoreApplication::instance())
        qAddPostRoutine([] { LibreOfficeApplication::Shutdown(); });
}

}  // namespace

void OfficeInstance::Start()
{
    QElapsedTimer timer;
    timer.start();
    int restarts = 0;
    QString lastError;
    const QString url = QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext");
    for (;;) {
        process.Spawn();
        // Our side of the bridge is made while the office starts.
        LocalContext();
        for (;;) {
            int status = 0;
            if (!process.Running(&status)) {
                // The office asks for a restart after it has made a fresh
                // profile.
                if ((status == 79 || status == 81) && restarts++ < 3)
                    break;
                const QString tail = process.OutputTail();
                throw Failure(FailureKind::CannotStart, QStringLiteral("LibreOffice"),
                              QStringLiteral("exit status %1").arg(status)
                                  + (tail.isEmpty() ? QString() : QStringLiteral(", ") + tail));
            }
            const qint64 left = g_startTimeoutMs - timer.elapsed();
            if (left <= 0) {
                process.Kill();
                throw Failure(FailureKind::CannotStart, QStringLiteral("LibreOffice"),
                              QStringLiteral("no answer within %1 seconds").arg(g_startTimeoutMs / 1000)
                                  + (lastError.isEmpty() ? QString() : QStringLiteral(", ") + lastError));
            }
            try {
                WatchdogScope scope(watchdog, std::chrono::milliseconds(left));
                uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(LocalContext());
                uno::Reference<uno::XInterface> remote = resolver->resolve(ToOU(url.arg(process.PipeName())));
                context.set(remote, uno::UNO_QUERY_THROW);
                desktop = frame::Desktop::create(context);
                return;
            } catch (const connection::NoConnectException&) {
                // Not listening yet.
            } catch (const uno::Exception& e) {
                lastError = CleanMessage(e.Message);
                if (watchdog.Expired()) {
                    process.Kill();
                    throw Failure(FailureKind::CannotStart, QStringLiteral("LibreOffice"),
                                  QStringLiteral("no answer within %1 seconds").arg(g_startTimeoutMs / 1000));
                }
            }
            PauseWhileStarting();
        }
    }
}

void OfficeInstance::PauseWhileStarting()
{
    // A failed attempt costs next to nothing; the office is taken as soon as
    // it listens.
    constexpr int kPauseMs = 10;
    const platform::ChildLimits* limits = platform::CurrentJobLimits();
    if (!limits || !CanWaitHandlingEvents()) {
        QThread::msleep(kPauseMs);
        return;
    }
    // The office takes seconds to start: the window goes on meanwhile, and
    // cancel ends the start at once.
    QEventLoop loop;
    QTimer::singleShot(kPauseMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (limits->cancelled && limits->cancelled()) {
        process.Kill();
        throw platform::JobStopped(false);
    }
}

void OfficeInstance::End(bool graceful)
{
    if (ended)
        return;
    ended = true;
    if (graceful && desktop.is() && process.Running()) {
        bool terminated = true;
        try {
            WatchdogScope scope(watchdog, std::chrono::seconds(10));
            terminated = desktop->terminate();
        } catch (const uno::Exception&) {
            // The office often goes before its answer does.
        }
        if (terminated)
            process.WaitForExit(10000);
    }
    process.Release();
    // Only proxies of a bridge that is gone by now.
    documents.clear();
    detection.clear();
    desktop.clear();
    context.clear();
}

void OfficeInstance::Raise(const uno::Exception& e)
{
    const QString message = CleanMessage(e.Message);
    if (watchdog.Expired()) {
        End(false);
        throw Failure(FailureKind::OfficeNoAnswer, QString(), QString::number(g_callTimeoutMs / 1000));
    }
    int status = 0;
    if (!process.Running(&status) || message.contains(QLatin1String("URP bridge"))) {
        End(false);
        throw Failure(FailureKind::OfficeEnded, QString(), QStringLiteral("exit status %1").arg(status));
    }
    throw Failure(FailureKind::OfficeMessage, QString(), message);
}

namespace {

class LibreOfficeDocument : public OfficeDocument {
public:
    LibreOfficeDocument(std::shared_ptr<OfficeInstance> instance, const OfficeInstance::OpenDocument& document)
        : m_instance(std::move(instance)), m_component(document.component), m_path(document.path)
    {}

    QString FullName() const override { return m_path; }

    void SetSubdocumentsExpanded(bool expanded) override
    {
        if (!expanded)
            return;
        // The parts of a master document are sections linked to files of
        // their own; bringing them in is an update of the links. A document
        // without such sections is left alone, so that nothing is fetched
        // that the document merely refers to.
        m_instance->Call([&] {
            uno::Reference<text::XTextSectionsSupplier> supplier(m_component, uno::UNO_QUERY);
            if (!supplier.is())
                return;
            uno::Reference<container::XNameAccess> sections = supplier->getTextSections();
            bool linked = false;
            for (const rtl::OUString& name : sections->getElementNames()) {
                uno::Reference<beans::XPropertySet> section(sections->getByName(name), uno::UNO_QUERY);
                text::SectionFileLink link;
                if (section.is() && (section->getPropertyValue("FileLink") >>= link) && !link.FileURL.isEmpty())
                    linked = true;
            }
            if (!linked)
                return;
            uno::Reference<util::XLinkUpdate> update(m_component, uno::UNO_QUERY);
            if (update.is())
                update->updateLinks();
        });
    }

    void PrintOut(bool background, const QString& outputFileName, int item, int copies, int pageType,
                  bool printToFile) override
    {
        m_backgroundPrint = {};
        if (!printToFile)
            throw Failure(FailureKind::Unsupported, QString(), QStringLiteral("printing other than into a file"));
        if (item != 0)
            throw Failure(FailureKind::Unsupported, QString(), QStringLiteral("printing item %1").arg(item));
        if (pageType != 0)
            throw Failure(FailureKind::Unsupported, QString(), QStringLiteral("printing page type %1").arg(pageType));
        if (copies != 1)
            throw Failure(FailureKind::Unsupported, QString(), QStringLiteral("%1 copies into one file").arg(copies));
        if (outputFileName.isEmpty())
            throw Failure(FailureKind::Unsupported, QString(), QStringLiteral("printing without an output file"));

        const QFileInfo target(outputFileName);
        if (!target.absoluteDir().exists())
            throw Failure(FailureKind::NotFound, target.absolutePath());

        QString title = QFileInfo(FullName()).fileName();
        if (title.isEmpty())
            title = target.completeBaseName();

        auto pdf = std::make_shared<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.kalvinora-XXXXXX.pdf"));
        if (!pdf->open())
            throw Failure(FailureKind::CannotCreate, pdf->fileTemplate(), pdf->errorString());
        pdf->close();

        // The office's part: the document as PDF.
        m_instance->Call([&] {
            uno::Reference<frame::XStorable> storable(m_component, uno::UNO_QUERY_THROW);
            storable->storeToURL(ToOU(FileUrl(pdf->fileName())),
                                 Properties({Property("FilterName", uno::Any(rtl::OUString("writer_pdf_Export"))),
                                             Property("Overwrite", uno::Any(true))}));
        });

        // The rest needs no office: the PDF becomes the printer's
        // PostScript. In the background it is left to the caller, who runs
        // it while the office goes on with the next document.
        DriverJob job;
        job.pdfPath = pdf->fileName();
        job.targetPath = outputFileName;
        job.title = title;
        job.user = platform::UserName();
        job.reversePages = m_instance->printReverse;
        auto finish = [pdf, job]() mutable {
            // The helper tools get the run's time limit when one is set.
            const platform::ChildLimits* limits = platform::CurrentJobLimits();
            job.timeoutMs = limits && limits->timeoutSeconds > 0 ? limits->timeoutSeconds * 1000 : g_callTimeoutMs;
            WriteDriverPostScript(job);
            pdf.reset();
        };
        if (background)
            m_backgroundPrint = std::move(finish);
        else
            finish();
    }

    bool PrintsInBackground() const override { return true; }
    std::function<void()> TakeBackgroundPrint() override { return std::exchange(m_backgroundPrint, {}); }

    void Close(bool saveChanges) override
    {
        m_instance->Call([&] {
            if (saveChanges) {
                uno::Reference<util::XModifiable> modifiable(m_component, uno::UNO_QUERY);
                if (modifiable.is() && modifiable->isModified())
                    uno::Reference<frame::XStorable>(m_component, uno::UNO_QUERY_THROW)->store();
            }
            uno::Reference<util::XCloseable> closeable(m_component, uno::UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
            else
                m_component->dispose();
        });
        std::vector<OfficeInstance::OpenDocument>& open = m_instance->documents;
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [this](const OfficeInstance::OpenDocument& d) { return d.component == m_component; }),
                   open.end());
    }

private:
    std::shared_ptr<OfficeInstance> m_instance;
    uno::Reference<lang::XComponent> m_component;
    QString m_path;
    std::function<void()> m_backgroundPrint;
};

}  // namespace

LibreOfficeApplication::LibreOfficeApplication(std::shared_ptr<OfficeInstance> instance)
    : m_instance(std::move(instance))
{}

LibreOfficeApplication::~LibreOfficeApplication() = default;

bool LibreOfficeApplication::Installed()
{
    return QFileInfo(OfficeProcess::ProgramFolder() + QStringLiteral("/soffice.bin")).isExecutable();
}

std::shared_ptr<OfficeApplication> LibreOfficeApplication::Connect(const QString& dataFolder)
{
    std::shared_ptr<OfficeInstance>& running = RunningInstance();
    if (running && running->Alive())
        return std::make_shared<LibreOfficeApplication>(running);
    if (running) {
        running->End(false);
        running.reset();
    }
    auto instance = std::make_shared<OfficeInstance>(QDir(dataFolder).filePath(QStringLiteral("office")));
    QString printer = PrinterSystem::Instance().DefaultPrinterName();
    if (printer.isEmpty())
        printer = PrinterSystem::BuiltInPrinterName();
    instance->activePrinter = printer;
    instance->Start();  // on failure the instance ends its process as it goes
    running = instance;
    RegisterExitHandlers();
    return std::make_shared<LibreOfficeApplication>(instance);
}

void LibreOfficeApplication::Shutdown()
{
    std::shared_ptr<OfficeInstance>& running = RunningInstance();
    if (!running)
        return;
    running->End(true);
    running.reset();
}

qint64 LibreOfficeApplication::RunningProcessId()
{
    const std::shared_ptr<OfficeInstance>& running = RunningInstance();
    return running && running->Alive() ? running->process.Pid() : -1;
}

void LibreOfficeApplication::SetTimeouts(int startMs, int callMs)
{
    g_startTimeoutMs = startMs;
    g_callTimeoutMs = callMs;
}

int LibreOfficeApplication::StartTimeoutMs() { return g_startTimeoutMs; }

int LibreOfficeApplication::CallTimeoutMs() { return g_callTimeoutMs; }

qint64 LibreOfficeApplication::ProcessId() const { return m_instance->Alive() ? m_instance->process.Pid() : -1; }

QString LibreOfficeApplication::ActivePrinter() const
{
    m_instance->CheckUsable();
    return m_instance->activePrinter;
}

void LibreOfficeApplication::SetActivePrinter(const QString& printerName)
{
    m_instance->CheckUsable();
    const PrinterSystem& printers = PrinterSystem::Instance();
    if (!printers.PrinterExists(printerName))
        throw Failure(FailureKind::NotFound, printerName);
    m_instance->activePrinter = printers.At(printers.IndexOf(printerName))->Name();
}

int LibreOfficeApplication::DocumentsCount() const
{
    m_instance->CheckUsable();
    return int(m_instance->documents.size());
}

std::shared_ptr<OfficeDocument> LibreOfficeApplication::DocumentsItem(int index) const
{
    m_instance->CheckUsable();
    const auto& documents = m_instance->documents;
    if (index < 1 || index > int(documents.size()))
        throw Failure(FailureKind::Unsupported, QString(), QStringLiteral("open document number %1").arg(index));
    return std::make_shared<LibreOfficeDocument>(m_instance, documents[size_t(index - 1)]);
}

void LibreOfficeApplication::ChangeFileOpenDirectory(const QString& path)
{
    m_instance->CheckUsable();
    if (!QFileInfo(path).isDir())
        throw Failure(FailureKind::NotFound, path);
    m_instance->openDirectory = path;
}

std::shared_ptr<OfficeDocument> LibreOfficeApplication::DocumentsOpen(const QString& fileName)
{
    m_instance->CheckUsable();
    QString path = fileName;
    if (QDir::isRelativePath(path))
        path = QDir(m_instance->openDirectory.isEmpty() ? QDir::currentPath() : m_instance->openDirectory)
                   .filePath(fileName);

    const QFileInfo info(path);
    if (!info.exists())
        throw Failure(FailureKind::NotFound, path);
    if (info.isDir())
        throw Failure(FailureKind::IsFolder, path);
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            throw Failure(FailureKind::CannotRead, path, probe.errorString());
    }
    // The office would open an empty file as a new, empty document.
    if (info.size() == 0)
        throw Failure(FailureKind::EmptyFile, path);

    const QString url = FileUrl(path);
    QString filter;
    const QString type = m_instance->Call([&] {
        uno::Reference<document::XTypeDetection>& detection = m_instance->detection;
        if (!detection.is()) {
            uno::Reference<lang::XMultiComponentFactory> factory = m_instance->context->getServiceManager();
            detection.set(
                factory->createInstanceWithContext("com.sun.star.document.TypeDetection", m_instance->context),
                uno::UNO_QUERY_THROW);
        }
        uno::Sequence<beans::PropertyValue> descriptor = Properties({Property("URL", uno::Any(ToOU(url)))});
        const QString detected = ToQ(detection->queryTypeByDescriptor(descriptor, true));
        filter = PropertyText(descriptor, "FilterName");
        return detected;
    });
    // Whatever the office recognises as nothing else it would take for
    // plain text: bytes that are no document would print as garbage.
    if (type.isEmpty() || filter.isEmpty())
        throw Failure(FailureKind::NotADocument, path);
    if (type.startsWith(QLatin1String("generic_")) || filter == QLatin1String("Text")
        || filter == QLatin1String("Text (encoded)"))
        throw Failure(FailureKind::NotAWordDocument, path);

    // Loaded, and asked whether it is a text, in one go.
    struct Loaded {
        uno::Reference<lang::XComponent> component;
        bool text = false;
    };
    const Loaded loaded = m_instance->Call([&] {
        const uno::Sequence<beans::PropertyValue> properties = Properties({
            Property("Hidden", uno::Any(true)),
            Property("ReadOnly", uno::Any(true)),
            Property("AsTemplate", uno::Any(false)),
            Property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)),
            Property("UpdateDocMode", uno::Any(document::UpdateDocMode::NO_UPDATE)),
            Property("FilterName", uno::Any(ToOU(filter))),
        });
        Loaded result;
        result.component = m_instance->desktop->loadComponentFromURL(ToOU(url), "_blank", 0, properties);
        result.text = uno::Reference<text::XTextDocument>(result.component, uno::UNO_QUERY).is();
        return result;
    });
    if (!loaded.component.is())
        throw Failure(FailureKind::CannotOpen, path);
    m_instance->documents.push_back({loaded.component, path});
    auto doc = std::make_shared<LibreOfficeDocument>(m_instance, m_instance->documents.back());
    if (!loaded.text) {
        doc->Close(false);
        throw Failure(FailureKind::NotATextDocument, path);
    }
    return doc;
}

bool LibreOfficeApplication::PrintReverse() const
{
    m_instance->CheckUsable();
    return m_instance->printReverse;
}

void LibreOfficeApplication::SetPrintReverse(bool reverse)
{
    m_instance->CheckUsable();
    m_instance->printReverse = reverse;
}

void LibreOfficeApplication::Quit()
{
    m_instance->CheckUsable();
    m_instance->End(true);
    std::shared_ptr<OfficeInstance>& running = RunningInstance();
    if (running == m_instance)
        running.reset();
}

void LibreOfficeApplication::SetVisible(bool visible)
{
    // Without a screen there is nothing to show; the wish is kept.
    m_instance->CheckUsable();
    m_instance->visible = visible;
}
