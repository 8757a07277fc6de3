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

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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
    MessageDlg(
        QString(),
        FillPlaceholders(LangString("Main", "ConvertError", "Beim Konvertieren der Dokumente trat ein Fehler auf:%s"),
                         {QStringLiteral("\n\n") + failureText}),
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

// The files a run must not write over: those the user selected, and the
// outputs its jobs wrote or are writing. Jobs ask from their own threads.
class OutputClaims {
public:
    void AddSelected(const QString& path)
    {
        const QMutexLocker locker(&m_lock);
        m_selected.insert(FileIdentity(path));
    }

    bool IsSelected(const QString& path) const
    {
        const QString identity = FileIdentity(path);
        const QMutexLocker locker(&m_lock);
        return m_selected.contains(identity);
    }

    // Why job may not write file: it is one of the selected files, or another
    // job of the run wrote it or is writing it. Empty when it may; the file
    // is then the job's.
    QString Claim(const QString& file, int job)
    {
        const QString identity = FileIdentity(file);
        {
            const QMutexLocker locker(&m_lock);
            const auto owner = m_owners.constFind(identity);
            if (!m_selected.contains(identity) && (owner == m_owners.constEnd() || *owner == job)) {
                m_owners.insert(identity, job);
                m_unsettled.insert(job);
                return QString();
            }
        }
        return FillPlaceholders(
            LangString(
                "Main", "OutputInUse",
                "Die Ausgabedatei %s ist eine der ausgewählten Dateien oder wurde in diesem Lauf schon für eine andere Datei geschrieben; sie wird nicht überschrieben. Bitte benennen Sie die Datei um."),
            {identity});
    }

    // The job that holds file and is not over yet; 0 when there is none
    // other than job. Whether the file is free is known once that job is
    // over: it keeps the file only when it wrote it.
    int RunningHolder(const QString& file, int job) const
    {
        const QString identity = FileIdentity(file);
        const QMutexLocker locker(&m_lock);
        const int owner = m_owners.value(identity);
        return owner != job && m_unsettled.contains(owner) ? owner : 0;
    }

    // The job is over: the files it wrote stay its own (pages that took
    // their place before it failed included), the others are free again.
    void Settle(int job, const QStringList& written)
    {
        QSet<QString> kept;
        for (const QString& file : written)
            kept.insert(FileIdentity(file));
        const QMutexLocker locker(&m_lock);
        m_unsettled.remove(job);
        for (auto it = m_owners.begin(); it != m_owners.end();) {
            if (*it == job && !kept.contains(it.key()))
                it = m_owners.erase(it);
            else
                ++it;
        }
        for (const QString& identity : std::as_const(kept))
            m_owners.insert(identity, job);
    }

private:
    mutable QMutex m_lock;
    QSet<QString> m_selected;
    QHash<QString, int> m_owners;
    QSet<int> m_unsettled;
};

// One Ghostscript job: prepared and finished by the run on its own thread,
// run by a worker in between (or at once, with one worker).
struct GsRequest {
    int id = 0;
    int item = 0;  // the item it belongs to, for the order of the summary
    bool tagHeader = false;
    QString sourceName;  // named in the messages
    QString sources;  // the user's files of a combined job
    QStringList bookmarks;
    QString psInput;
    QString outputPath;
    // What completes psInput first, when its printer left that to the job.
    std::function<void()> prepare;
    // What the run does once the job is over (counting, the item's last lines).
    std::function<void(const GsRequest&)> then;

    // The item's lines: those logged before the job, then the job's own.
    QStringList log;
    bool ranHere = false;  // run on the run's own thread
    bool converted = false;
    QString failure;  // why the job failed on its input
    std::exception_ptr broken;  // why the whole section ends
    QStringList written;
};

class Run {
public:
    Run(ProgramState& state, RunWindow& window);
    ~Run();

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
    // The steps of the PostScript section.
    void DropEmptyInputs();
    void CombinedJob();
    void SingleJobs();
    void Close();

    // A document or picture was printed into psInput: converted (or queued
    // for the combined job). A print that was left to finish in the
    // background (rest) is completed by the job. True when the run was
    // cancelled.
    bool ConvertPrinted(const Entry& source, bool document, const QString& psInput, const QString& outputPath,
                        std::function<void()> rest = {});
    // False (reported) when the file is empty: Ghostscript would make a blank
    // page of it and the run would count that as converted.
    bool HasContent(const QString& file, const QString& sourceName);
    void ItemFailed(const QString& file, const QString& reason) { ItemFailed(file, reason, m_item); }
    void ItemFailed(const QString& file, const QString& reason, int item);
    // A section ended early: said at once, or in the window's summary.
    void SectionError(const QString& text);
    // Whether cancel was asked; passes the answer on to the running jobs.
    bool CancelNoticed();

    // Each selected file (or combined document) is an item. With several
    // workers the lines an item logs are kept and written together once it
    // is done, so that items running side by side never mix their lines.
    void BeginItem();
    QStringList TakeItemLog();
    void EndItem() { WriteCapturedProtocol(TakeItemLog()); }

    // Runs Ghostscript on req's input: with one worker at once, else on a
    // worker, or at once when now is set. Messages name req.sourceName.
    void StartJob(GsRequest req, bool now = false);
    // Claims req's first output and runs or queues the job. A job whose
    // output another running job holds waits for it, as it would with one
    // worker.
    void DispatchJob(GsRequest req, bool now);
    void RunJob(GsRequest& req, bool onRunThread);
    void FinishJob(GsRequest& req);
    // Finishes the jobs that are over; with waitForAll, waits until all are.
    void CollectFinishedJobs(bool waitForAll = false);

    ProgramState& m_state;
    RunWindow& m_window;
    ConversionReport m_report;

    QList<Entry> m_documents, m_pictures, m_postScripts;
    QStringList m_workFilesToRemove;  // deleted at the end of the run
    QStringList m_filesToBackUp;  // renamed to .bak at the end of the run
    QString m_runOwnerPassword;
    OutputClaims m_claims;
    // Failures and first outputs by item, put in the items' order at the end.
    QList<std::pair<int, QString>> m_failures, m_outputs;

    int m_item = 0;
    std::optional<ProtocolCapture> m_itemLog;
    bool m_sectionBroken = false;

    // The workers. Everything else belongs to the run's thread; the workers
    // read the program state, which does not change while jobs run.
    const int m_workers;
    int m_jobs = 0;
    int m_running = 0;
    std::atomic<bool> m_cancelled = false;
    QThreadPool m_pool;
    std::mutex m_finishedLock;
    std::condition_variable m_jobEnded;
    QList<std::shared_ptr<GsRequest>> m_finished;
    // Jobs waiting for the job (by id) that holds their output.
    QList<std::pair<int, GsRequest>> m_waiting;
};

// Why file cannot be converted because it is empty; empty when it has
// content (or is no file, which the job then reports).
QString EmptyInputFailure(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > 0)
        return QString();
    return FillPlaceholders(LangString("Main", "EmptyInput", "Die Datei %s ist leer; es gibt nichts zu konvertieren."),
                            {FileIdentity(file)});
}

// The work file's size in the log (-1: there is none).
void LogWorkFileSize(const QString& psInput)
{
    const QFileInfo work(psInput);
    WriteProtocol(psInput + QStringLiteral(": ") + QString::number(work.exists() ? work.size() : -1));
}

int WorkerCount(const ProgramState& state)
{
    return state.Jobs > 0 ? std::min(state.Jobs, ProgramState::kMaxJobs) : std::max(1, QThread::idealThreadCount());
}

Run::Run(ProgramState& state, RunWindow& window) : m_state(state), m_window(window), m_workers(WorkerCount(state))
{
    m_pool.setMaxThreadCount(m_workers);
}

Run::~Run()
{
    // Only reached early when something raised past the run: the workers
    // refer to it.
    m_cancelled = true;
    m_pool.waitForDone();
}

void Run::SectionError(const QString& text)
{
    if (m_window.SumsUpRuns())
        m_report.SectionErrors << text;
    else
        ShowError(text);
}

void Run::ItemFailed(const QString& file, const QString& reason, int item)
{
    WriteProtocol(QStringLiteral("Fehler: ") + file + QStringLiteral(": ") + reason);
    m_failures.append({item, file + QStringLiteral(": ") + reason});
}

bool Run::CancelNoticed()
{
    if (m_state.CancelRequested)
        m_cancelled = true;
    return m_state.CancelRequested;
}

void Run::BeginItem()
{
    ++m_item;
    m_itemLog.reset();
    if (m_workers > 1)
        m_itemLog.emplace();
}

QStringList Run::TakeItemLog()
{
    QStringList lines;
    if (m_itemLog)
        lines = m_itemLog->Take();
    m_itemLog.reset();
    return lines;
}

void Run::StartJob(GsRequest req, bool now)
{
    req.id = ++m_jobs;
    req.item = m_item;
    req.log = TakeItemLog();
    DispatchJob(std::move(req), now);
}

void Run::DispatchJob(GsRequest req, bool now)
{
    // Two sources of the same name, or an output named like a selected
    // file: the second would silently replace the first. Page 1 is known
    // before the job; the job asks again for every page it writes.
    const QString firstOutput = GsFirstOutputFile(m_state, req.outputPath);
    if (const int holder = m_claims.RunningHolder(firstOutput, req.id)) {
        if (now) {
            CollectFinishedJobs(true);
        } else {
            ++m_running;
            m_waiting.append({holder, std::move(req)});
            return;
        }
    }
    const QString refusal = m_claims.Claim(firstOutput, req.id);
    if (!refusal.isEmpty()) {
        req.failure = refusal;
        FinishJob(req);
        return;
    }
    if (m_workers == 1 || now) {
        req.ranHere = true;
        RunJob(req, true);
        FinishJob(req);
        return;
    }
    auto shared = std::make_shared<GsRequest>(std::move(req));
    ++m_running;
    m_pool.start([this, shared] {
        RunJob(*shared, false);
        {
            const std::lock_guard<std::mutex> locker(m_finishedLock);
            m_finished << shared;
        }
        m_jobEnded.notify_all();
    });
}

void Run::RunJob(GsRequest& req, bool onRunThread)
{
    std::optional<ProtocolCapture> capture;
    if (m_workers > 1)
        capture.emplace();
    // Each job under the run's time limit and cancel: on a worker the
    // answer comes from the run's thread, which alone reads the window.
    platform::ChildLimits limits;
    limits.timeoutSeconds = m_state.JobTimeout;
    if (onRunThread)
        limits.cancelled = [this] { return CancelNoticed(); };
    else
        limits.cancelled = [this] { return m_cancelled.load(); };
    const platform::ScopedJobLimits jobLimits(limits);
    GsJobFiles files;
    files.source = req.sources.isEmpty() ? req.sourceName : req.sources;
    files.refusal = [this, id = req.id](const QString& file) { return m_claims.Claim(file, id); };
    files.bookmarks = req.bookmarks;
    try {
        if (req.prepare) {
            std::exchange(req.prepare, {})();
            LogWorkFileSize(req.psInput);
            req.failure = EmptyInputFailure(req.psInput);
        }
        if (req.failure.isEmpty()) {
            PsToPdf(m_state, req.tagHeader, req.psInput, req.outputPath, m_runOwnerPassword, &files);
            req.converted = true;
        }
    } catch (const ItemFailure& f) {
        req.failure = f.Message();
    } catch (const std::exception&) {
        req.broken = std::current_exception();
    }
    req.written = files.written;
    if (capture)
        req.log << capture->Take();
}

void Run::FinishJob(GsRequest& req)
{
    // The item's lines, kept until now, go out together with its last ones.
    std::optional<ProtocolCapture> lines;
    if (m_workers > 1) {
        lines.emplace();
        for (const QString& line : std::as_const(req.log))
            lines->Add(line);
    }
    m_claims.Settle(req.id, req.written);
    // Jobs that waited for this one's output may go now, or are refused.
    for (qsizetype i = 0; i < m_waiting.size();) {
        if (m_waiting[i].first != req.id) {
            ++i;
            continue;
        }
        GsRequest waiting = std::move(m_waiting[i].second);
        m_waiting.removeAt(i);
        --m_running;
        DispatchJob(std::move(waiting), false);
    }
    // For the window's summary: the file itself, not the blank-free alias it
    // was written through.
    if (req.converted && !req.written.isEmpty())
        m_outputs.append({req.item, FileIdentity(req.written.first())});
    if (req.broken) {
        // As raised by a job run here, it ends the section that ran it.
        if (req.ranHere) {
            if (lines)
                WriteCapturedProtocol(lines->Take());
            std::rethrow_exception(req.broken);
        }
        try {
            std::rethrow_exception(req.broken);
        } catch (const std::exception& e) {
            m_report.SectionFailed = true;
            m_sectionBroken = true;
            SectionError(ExceptionText(e));
        }
    } else {
        if (!req.failure.isEmpty())
            ItemFailed(req.sourceName, req.failure, req.item);
        if (req.then)
            req.then(req);
    }
    if (lines)
        WriteCapturedProtocol(lines->Take());
}

void Run::CollectFinishedJobs(bool waitForAll)
{
    for (;;) {
        QList<std::shared_ptr<GsRequest>> finished;
        {
            const std::lock_guard<std::mutex> locker(m_finishedLock);
            finished.swap(m_finished);
        }
        for (const std::shared_ptr<GsRequest>& req : std::as_const(finished)) {
            --m_running;
            FinishJob(*req);
        }
        if (!waitForAll || m_running == 0)
            return;
        // Woken by the end of a job; the window is looked after (repaints,
        // the cancel button) every twentieth of a second meanwhile.
        m_window.ProcessPendingEvents();
        CancelNoticed();
        std::unique_lock<std::mutex> locker(m_finishedLock);
        m_jobEnded.wait_for(locker, std::chrono::milliseconds(50), [this] { return !m_finished.isEmpty(); });
    }
}

bool Run::HasContent(const QString& file, const QString& sourceName)
{
    const QString failure = EmptyInputFailure(file);
    if (failure.isEmpty())
        return true;
    ItemFailed(sourceName, failure);
    return false;
}

void Run::Classify()
{
    const QStringList selectedFiles = m_state.SelectedFiles();
    for (const QString& path : selectedFiles)
        m_claims.AddSelected(path);
    for (const QString& path : selectedFiles) {
        const Entry e{path, IndexIgnoringCase(m_state.SelectionOrder, path)};
        switch (::Classify(path)) {
        case Kind::Document: m_documents << e; break;
        case Kind::Picture: m_pictures << e; break;
        case Kind::PostScript: m_postScripts << e; break;
        case Kind::Other: break;
        }
    }
    const int refused = int(selectedFiles.size() - m_documents.size() - m_pictures.size() - m_postScripts.size());
    m_report.Refused = refused;
    for (const QString& path : selectedFiles) {
        if (::Classify(path) == Kind::Other)
            m_report.RefusedFiles << path;
    }
    if (m_window.SumsUpRuns())
        return;
    const QString end = LangString(
        "Main", "GraphicErrorEnd",
        "Entweder haben Sie PDF-Dateien oder Grafikdateien (TIFF/PCX) gewählt, diese Dateien können aber nicht direkt in ein anderes Format konvertiert werden! Um Grafiken zu konvertieren, fügen Sie diese bitte in ein Worddokument ein und konvertieren Sie dieses dann.");
    if (refused == 1)
        MessageDlg(LangString("Main", "GraphicError1", "Eine ausgewählte Datei wird nicht konvertiert."), end,
                   mtWarning, MsgButtons({mbOK}));
    else if (refused > 1)
        MessageDlg(
            FillPlaceholders(LangString("Main", "GraphicErrorMore", "%d ausgewählte Dateien werden nicht konvertiert."),
                             {QString::number(refused)}),
            end, mtWarning, MsgButtons({mbOK}));
}

void Run::DropVanishedFiles()
{
    auto drop = [this](QList<Entry>& list, bool mustOpen) {
        const qsizetype at = m_report.Dropped.size();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const QString& path = list[i].path;
            if (!QFileInfo::exists(path) || (mustOpen && !TryOpen(path))) {
                RemoveIgnoringCase(m_state.SelectionOrder, path);
                m_report.Dropped.insert(at, path);
                list.removeAt(i);
            }
        }
    };
    drop(m_documents, false);
    drop(m_pictures, false);
    drop(m_postScripts, true);
    WriteProtocol(QStringLiteral("PS: ") + JoinPaths(m_postScripts));
    WriteProtocol(QStringLiteral("Doc: ") + JoinPaths(m_documents));
    WriteProtocol(QStringLiteral("Grafik: ") + JoinPaths(m_pictures));
}

bool Run::AskOwnerPassword()
{
    const int d = int(m_documents.size()), g = int(m_pictures.size()), n = int(m_postScripts.size());
    if (!EncryptionChosen(m_state) || d + g + n == 0)
        return true;
    if (m_state.ProtP.isEmpty()) {
        m_runOwnerPassword.clear();
        QString password;
        bool save = false;
        if (InputPassword(LangString("Main", "InputPswProt",
                                     "Bitte geben Sie das Passwort zum Abschalten vom Dokumentenschutz ein."),
                          password, save)) {
            m_runOwnerPassword = password;
            if (save && !password.isEmpty())
                m_state.ProtP = password;
        } else {
            m_runOwnerPassword.clear();
        }
        m_window.ProcessPendingEvents();
    }
    // An output that was meant to be encrypted is never delivered without:
    // without an owner password, or with a password the cipher cannot hold,
    // nothing is converted.
    const QString problem = PdfProtectionFor(m_state, m_runOwnerPassword);
    if (!problem.isEmpty()) {
        WriteProtocol(QStringLiteral("Fehler: ") + problem);
        m_report.SectionFailed = true;
        SectionError(problem);
        return false;
    }
    if (m_state.Bit == 1 || m_state.Bit == 2)
        CheckGsVer(m_state, m_state.Bit == 1 ? 815 : 814);
    m_report.Encrypted = true;
    return true;
}

bool Run::ConvertPrinted(const Entry& source, bool document, const QString& psInput, const QString& outputPath,
                         std::function<void()> rest)
{
    if (!rest)
        LogWorkFileSize(psInput);
    // Listed before the job, so that a work file goes even when the job
    // ends the section.
    if (m_state.DelPS)
        m_workFilesToRemove << psInput;
    const QString nextItem = document ? QStringLiteral("nächstes Doc") : QStringLiteral("nächste Grafik");
    // A printer that returned without writing anything has failed; one
    // that prints in the background is asked by the job.
    if (!rest && !HasContent(psInput, source.path)) {
        WriteProtocol(nextItem);
        EndItem();
    } else if (m_state.CombineOutput) {
        m_postScripts << Entry{psInput, source.position, true, source.path};
        ++m_report.SuccessCount;
        WriteProtocol(nextItem);
        EndItem();
    } else {
        WriteProtocol(QStringLiteral("vor Ps To PDF"));
        GsRequest req;
        req.tagHeader = true;
        req.sourceName = source.path;
        req.psInput = psInput;
        req.outputPath = outputPath;
        req.prepare = std::move(rest);
        req.then = [this, nextItem](const GsRequest& done) {
            WriteProtocol(QStringLiteral("nach Ps To PDF"));
            m_window.StepProgress();
            if (done.converted)
                ++m_report.SuccessCount;
            WriteProtocol(nextItem);
        };
        StartJob(std::move(req));
    }
    m_window.ProcessPendingEvents();
    CollectFinishedJobs();
    return CancelNoticed() || m_sectionBroken;
}

void Run::WordSection()
{
    if (m_documents.isEmpty())
        return;
    m_sectionBroken = false;
    WordAutomation word(m_state, [this] { m_window.StepProgress(); });
    // With workers, the office goes on with the next document while a
    // worker turns the last one's print into its work file and then into
    // its output. The combined job needs every work file complete.
    word.SetBackgroundPrinting(m_workers > 1 && !m_state.CombineOutput);
    // The office works under the run's time limit and cancel, and keeps the
    // window alive while it starts and prints.
    platform::ChildLimits limits;
    limits.timeoutSeconds = m_state.JobTimeout;
    limits.cancelled = [this] { return CancelNoticed(); };
    const platform::ScopedJobLimits officeLimits(limits);
    try {
        word.StartWord();
        for (const Entry& e : std::as_const(m_documents)) {
            BeginItem();
            QString psInput, outputPath;
            std::function<void()> rest;
            try {
                word.ConvertWordDocument(e.path);
                psInput = word.PSInput();
                outputPath = word.OutputPath();
                rest = word.TakeBackgroundPrint();
            } catch (const ItemFailure& f) {
                // A file that is no document at all: the others still convert.
                ItemFailed(e.path, f.Message());
                EndItem();
                if (CancelNoticed())
                    break;
                continue;
            }
            if (ConvertPrinted(e, true, psInput, outputPath, std::move(rest)))
                break;
        }
        EndItem();
        word.FinishWord();
    } catch (const platform::JobStopped&) {
        // Cancelled while the office started: the run ends as cancelled.
        EndItem();
    } catch (const std::exception& e) {
        EndItem();
        m_report.SectionFailed = true;
        SectionError(ExceptionText(e));
    }
    word.ReleaseWord();
}

void Run::PictureSection()
{
    if (m_pictures.isEmpty())
        return;
    m_sectionBroken = false;
    try {
        m_window.StepProgress();
        WriteProtocol(QStringLiteral("iPrinter: ") + QString::number(m_state.PrinterIndex) + QStringLiteral(" - ")
                      + m_state.Printer);
        if (m_state.PrinterIndex == -1) {
            m_state.PrinterIndex = FindPrinterIndex(m_state.Printer);
            WriteProtocol(QStringLiteral("iPrinter: ") + QString::number(m_state.PrinterIndex));
        }
        PrinterSystem& printers = PrinterSystem::Instance();
        if (printers.CurrentIndex() != m_state.PrinterIndex) {
            printers.SelectCurrent(m_state.PrinterIndex);
            WriteProtocol(QStringLiteral("Printer >") + m_state.Printer + QStringLiteral("< gesetzt"));
        } else {
            WriteProtocol(QStringLiteral("Printer >") + m_state.Printer + QStringLiteral("< war bereits gesetzt "));
        }

        // The pictures are printed here, one after the other (the printer
        // is the program's one); their Ghostscript jobs run on the workers
        // meanwhile.
        for (const Entry& e : std::as_const(m_pictures)) {
            BeginItem();
            WriteProtocol(QStringLiteral("Dokument: ") + e.path);
            TGrafikPrint printer(e.path);
            QString workFile, psInput, outputPath;
            bool printed = false;
            try {
                WriteProtocol(QStringLiteral("Dokument verbunden"));
                workFile = CheckPSPath(m_state, ReplaceExtension(e.path, QStringLiteral(".ps")));
                psInput = ShortPath(workFile);
                outputPath = DocumentOutputPath(m_state, e.path);
                WriteProtocol(QStringLiteral("Dokument2: ") + outputPath);
                printer.SetOrientation(m_state.GrOrientation);
                printer.SetPosition(m_state.GrPicturePosX, m_state.GrPicturePosY);
                printer.SetMargins(m_state.GrBorderLeft, m_state.GrBorderTop, m_state.GrBorderRight,
                                   m_state.GrBorderBottom);
                printer.Print(psInput);
                m_window.StepProgress();
                printed = true;
            } catch (const std::exception& ex) {
                WriteProtocol(QStringLiteral("Exc:") + ExceptionText(ex));
                ItemFailed(e.path, ExceptionText(ex));
            }
            if (printed) {
                if (ConvertPrinted(e, false, psInput, outputPath))
                    break;
            } else {
                // What was printed of it is of no use to anyone.
                if (!workFile.isEmpty())
                    RemoveOwnFile(workFile);
                EndItem();
                m_window.ProcessPendingEvents();
                CollectFinishedJobs();
                if (CancelNoticed())
                    break;
            }
        }
        m_window.StepProgress();
    } catch (const std::exception& e) {
        EndItem();
        m_report.SectionFailed = true;
        SectionError(ExceptionText(e));
    }
}

void Run::DropEmptyInputs()
{
    // An empty file adds nothing to the combined document.
    QList<Entry> usable;
    for (const Entry& e : std::as_const(m_postScripts)) {
        BeginItem();
        if (e.workFile || HasContent(e.path, e.path))
            usable << e;
        EndItem();
    }
    m_postScripts = usable;
}

void Run::CombinedJob()
{
    // The documents and pictures queued for it have counted already; if the
    // combined document does not come about, none of them does.
    const int queued = m_report.SuccessCount;
    bool jobStarted = false;
    try {
        BeginItem();
        std::stable_sort(m_postScripts.begin(), m_postScripts.end(),
                         [](const Entry& a, const Entry& b) { return a.position < b.position; });
        const QString first =
            m_state.SelectionOrder.isEmpty() ? m_postScripts.first().path : m_state.SelectionOrder.first();
        GsRequest req;
        req.sourceName = first;
        req.outputPath = CheckOutPath(m_state, first);
        QStringList inputs;
        for (const Entry& e : std::as_const(m_postScripts))
            inputs << ShortPath(e.path);
        req.tagHeader = QFileInfo(first).suffix().toLower() != QLatin1String("ps");
        // The header that gets the title is the first input's. When that
        // is the user's own file, a copy is tagged: the program never
        // rewrites a file it was given.
        std::unique_ptr<QTemporaryFile> titleCopy;
        if (req.tagHeader && m_state.OutputFormat == ofPDF && !m_postScripts.first().workFile) {
            titleCopy = CopyForTagging(m_postScripts.first().path);
            if (titleCopy)
                inputs.first() = ShortPath(titleCopy->fileName());
            else
                req.tagHeader = false;
        }
        req.psInput = inputs.join(' ');
        WriteProtocol(QStringLiteral("PS Dokumente ") + req.outputPath);
        int selectedInputs = 0;
        QStringList sources;
        for (const Entry& e : std::as_const(m_postScripts)) {
            if (IndexIgnoringCase(m_state.SelectionOrder, e.path) >= 0)
                ++selectedInputs;
            sources << (e.workFile ? e.source : e.path);
            // Each part is found under the name of the file the user chose.
            req.bookmarks << QFileInfo(sources.last()).completeBaseName();
        }
        req.sources = sources.join(QStringLiteral(", "));
        req.then = [this, selectedInputs, queued](const GsRequest& done) {
            if (done.converted) {
                if (m_state.RenamePS) {
                    for (const Entry& e : std::as_const(m_postScripts)) {
                        if (IndexIgnoringCase(m_state.SelectionOrder, e.path) >= 0)
                            m_filesToBackUp << e.path;
                    }
                }
                m_report.SuccessCount += selectedInputs;
            } else {
                m_report.SuccessCount -= queued;
            }
            m_window.StepProgress();
        };
        // One job: nothing to run beside it.
        jobStarted = true;
        StartJob(std::move(req), true);
        m_window.ProcessPendingEvents();
    } catch (const std::exception& e) {
        EndItem();
        if (jobStarted)
            m_report.SuccessCount -= queued;
        m_report.SectionFailed = true;
        SectionError(ExceptionText(e));
    }
}

void Run::SingleJobs()
{
    try {
        for (const Entry& e : std::as_const(m_postScripts)) {
            BeginItem();
            GsRequest req;
            req.sourceName = e.path;
            req.psInput = ShortPath(e.path);
            req.outputPath = CheckOutPath(m_state, e.path);
            WriteProtocol(QStringLiteral("PS Dokumente ") + req.outputPath);
            req.then = [this, path = e.path](const GsRequest& done) {
                if (done.converted && m_state.RenamePS)
                    m_filesToBackUp << path;
                m_window.StepProgress();
                if (done.converted)
                    ++m_report.SuccessCount;
            };
            if (HasContent(e.path, e.path)) {
                StartJob(std::move(req));
            } else {
                GsRequest empty = std::move(req);
                empty.then(empty);
                EndItem();
            }
            m_window.ProcessPendingEvents();
            CollectFinishedJobs();
            if (CancelNoticed() || m_sectionBroken)
                break;
        }
    } catch (const std::exception& e) {
        EndItem();
        m_report.SectionFailed = true;
        SectionError(ExceptionText(e));
    }
}

void Run::PostScriptSection()
{
    m_sectionBroken = false;
    if (m_state.CombineOutput) {
        DropEmptyInputs();
        if (!m_postScripts.isEmpty())
            CombinedJob();
    } else {
        SingleJobs();
    }
}

void Run::Close()
{
    m_window.SetRunning(false);
    m_documents.clear();
    m_pictures.clear();
    m_postScripts.clear();
    // Only what the run made goes: a work file that is no longer the file
    // the run created (a link or another file put in its place in a shared
    // work folder) stays, and so does whatever a link leads to.
    for (const QString& path : std::as_const(m_workFilesToRemove)) {
        RemoveOwnFile(UnaliasPath(path));
        WriteProtocol(QStringLiteral("Löschen: ") + path);
    }
    m_workFilesToRemove.clear();
    for (const QString& path : std::as_const(m_filesToBackUp)) {
        const QString bak = path + QStringLiteral(".bak");
        // The rename replaces an older backup whole; a selected file of
        // that name is the user's and stays.
        const bool renamed =
            !m_claims.IsSelected(bak)
            && std::rename(QFile::encodeName(path).constData(), QFile::encodeName(bak).constData()) == 0;
        WriteProtocol(QStringLiteral("Rename to bak: ") + path + QStringLiteral(" - ")
                      + (renamed ? QStringLiteral("True") : QStringLiteral("False")));
    }
    m_filesToBackUp.clear();
    ReleaseShortPaths();
    // Failures and outputs in the order of the items, however the workers
    // finished them.
    const auto byItem = [](const std::pair<int, QString>& a, const std::pair<int, QString>& b) {
        return a.first < b.first;
    };
    std::stable_sort(m_failures.begin(), m_failures.end(), byItem);
    std::stable_sort(m_outputs.begin(), m_outputs.end(), byItem);
    for (const auto& failure : std::as_const(m_failures))
        m_report.Failures << failure.second;
    for (const auto& output : std::as_const(m_outputs))
        m_report.Outputs << output.second;
    m_window.SetProgressPosition(0);
    m_window.SetBusyCursor(false);
    m_state.RefreshFileList();
    m_report.Cancelled = m_state.CancelRequested;
    if (m_window.SumsUpRuns()) {
        m_window.ShowRunSummary(m_report);
        return;
    }
    if (!m_report.Failures.isEmpty())
        ShowError(m_report.Failures.join('\n'));
    if (m_report.SuccessCount > 0)
        MessageDlg(QString(),
                   FillPlaceholders(
                       LangString("Main", "ConvertSuccess", "Es wurde(n) %d Dokument(e) erfolgreich konvertiert."),
                       {QString::number(m_report.SuccessCount)}),
                   mtInformation, MsgButtons({mbOK}));
}

ConversionReport Run::Execute()
{
    if (m_state.SelectedFiles().isEmpty()) {
        MessageDlg(QString(),
                   LangString("Main", "NoDocs", "Es waren keine Dokumente für die Konvertierung ausgewählt."), mtError,
                   MsgButtons({mbOK}));
        return m_report;
    }
    if (!m_state.ChosenGhostscript) {
        MessageDlg(
            QString(),
            FillPlaceholders(
                LangString(
                    "Main", "NoGsWin32c",
                    "Ghostscript (%s) wurde nicht gefunden. Bitte überprüfen Sie, ob Ghostscript installiert ist und ob Ghostscript in den Einstellungen korrekt eingetragen ist."),
                {QStringLiteral("gs")}),
            mtError, MsgButtons({mbOK}));
        return m_report;
    }
    m_report.Started = true;

    m_state.CancelRequested = false;
    m_cancelled = false;
    m_window.SetRunning(true);
    m_window.SetBusyCursor(true);
    const QString hashes(46, '#');
    WriteProtocol(hashes);
    WriteProtocol(QStringLiteral("Start"));
    WriteProtocol(hashes);

    Classify();
    DropVanishedFiles();

    const int d = int(m_documents.size()), g = int(m_pictures.size()), n = int(m_postScripts.size());
    m_window.SetProgressMaximum(2 * d + 2 * g + n + 3 + (d > 0 ? 1 : 0) + (g > 0 ? 1 : 0));
    m_window.SetProgressPosition(0);

    m_report.SuccessCount = 0;
    if (AskOwnerPassword()) {
        WordSection();
        PictureSection();
        PostScriptSection();
    }
    CollectFinishedJobs(true);
    Close();
    return m_report;
}

}  // namespace

ConversionReport ButtonStartClick(ProgramState& state, RunWindow& window)
{
    Run run(state, window);
    return run.Execute();
}

void ButtonCancelClick(ProgramState& state) { state.CancelRequested = true; }
