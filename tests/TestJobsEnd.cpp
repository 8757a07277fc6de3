#include "support/TestEnvironment.h"

#include "support/PdfCheck.h"
#include "support/ProcessCheck.h"
#include "support/ProgramRun.h"
#include "support/RecordingDialogHost.h"
#include "support/RunHarness.h"
#include "support/TestFiles.h"

#include "app/RunSummaryDialog.h"
#include "app/TFormMainPDF.h"
#include "app/FileBrowser.h"
#include "app/ImageButton.h"
#include "core/DialogHost.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "engine/ConversionRun.h"
#include "engine/WordAutomation.h"
#include "platform/ChildProcess.h"
#include "platform/office/LibreOfficeApplication.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every job ends: a time limit and cancel end the running Ghostscript or
// office job with everything it started, kalvinora-cli ends its children
// on SIGINT and SIGTERM, and inputs that could block for ever are refused.
// Processes are found by their session, group or parent, never by name.
using namespace RunHarness;

namespace {

// PostScript that never ends, and one that talks without end.
const QByteArray kLoopPs = "%!PS\n{ } loop\n";

void SelectFiles(QTreeView* list, const QStringList& names)
{
    list->selectionModel()->clearSelection();
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
        if (names.contains(index.data().toString()))
            list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace

class TestJobsEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    QString CliDataFolder() const { return m_home->filePath(QStringLiteral("share/Kalvinora")); }

    // kalvinora-cli in a session of its own, so that every process it
    // starts can be found afterwards. whileRunning is called once a
    // process besides the program itself runs in the session.
    ProgramRun::Result Cli(const QStringList& arguments, const std::function<void(qint64 pid)>& whileRunning = {})
    {
        ProgramRun::Options options;
        options.environment = {QStringLiteral("LANGUAGE=en")};
        options.ownSession = true;
        options.whileRunning = whileRunning;
        options.timeoutMs = 180000;
        return ProgramRun::Run(QStringLiteral(KALVINORA_CLI),
                               QStringList{QStringLiteral("--lang"), QStringLiteral("en")} + arguments, m_home->path(),
                               m_dir->path(), options);
    }

    // What the program leaves of its own in the data folder and the work
    // folder besides the inputs and expected outputs.
    QStringList LeftOver(const QStringList& expected) const
    {
        QStringList left;
        const QDir work(m_dir->path());
        for (const QString& name : work.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!expected.contains(name))
                left << name;
        }
        const QDir data(CliDataFolder());
        for (const QString& name : data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            // The log, the office profile, the remembered Ghostscript
            // versions and the (empty) folder of the blank-free aliases are
            // kept between runs.
            if (name == QLatin1String("protokoll.txt") || name == QLatin1String("office")
                || name == QLatin1String("ghostscript-versions.json"))
                continue;
            if (name == QLatin1String("links")
                && QDir(data.filePath(name)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                continue;
            left << QStringLiteral("data/") + name;
        }
        return left;
    }

private slots:
    void initTestCase()
    {
        // Orphans of what the tests start come to this process, where
        // they are seen and reaped.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/jobs end XXXXXX"));
        QVERIFY(m_home->isValid() && m_dir->isValid());
    }

    void cleanup()
    {
        // Nothing any test started outlives it.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessCheck::DescendantsOf(::getpid()).isEmpty(), 10000);
    }

    void cleanupTestCase() { LibreOfficeApplication::Shutdown(); }

    // ---- The wait for a program ----

    // A time limit or cancel ends the program and whatever it started,
    // while the window goes on handling its events.
    void waitEndsTheWholeGroup_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("time limit") << false;
        QTest::newRow("cancel") << true;
    }
    void waitEndsTheWholeGroup()
    {
        QFETCH(bool, byCancel);
        bool cancelled = false;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(20);
        if (byCancel)
            QTimer::singleShot(700, this, [&] { cancelled = true; });

        platform::ChildLimits limits;
        limits.timeoutSeconds = byCancel ? 0 : 1;
        limits.cancelled = [&] { return cancelled; };
        // Two grandchildren that would outlive their parent by minutes.
        const platform::ChildOutcome outcome = platform::RunChild(
            QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 300 & sleep 300 & echo started; wait")},
            limits);

        QCOMPARE(int(outcome.end), int(byCancel ? platform::ChildEnd::Cancelled : platform::ChildEnd::TimedOut));
        QCOMPARE(outcome.output, QByteArray("started\n"));
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessCheck::DescendantsOf(::getpid()).isEmpty(), 5000);
    }

    void waitReportsHowTheProgramEnded_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("exit status") << "sh" << QStringList{"-c", "exit 3"} << int(platform::ChildEnd::Exited) << 3;
        QTest::newRow("no limit") << "sh" << QStringList{"-c", "sleep 1"} << int(platform::ChildEnd::Exited) << 0;
        QTest::newRow("crash") << "sh" << QStringList{"-c", "kill -SEGV $$"} << int(platform::ChildEnd::Crashed) << -1;
        QTest::newRow("missing program") << "/no/such/program" << QStringList{} << int(platform::ChildEnd::NotStarted)
                                         << -1;
    }
    void waitReportsHowTheProgramEnded()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, end);
        QFETCH(int, exitCode);
        const platform::ChildOutcome outcome = platform::RunChild(program, arguments);
        QCOMPARE(int(outcome.end), end);
        QCOMPARE(outcome.exitCode, exitCode);
    }

    // A program that talks without end costs a bounded amount of memory:
    // only the end of its output is kept.
    void onlyTheEndOfTheOutputIsKept()
    {
        const platform::ChildOutcome outcome = platform::RunChild(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("head -c 5000000 /dev/zero | tr '\\0' x; echo; echo LAST")});
        QCOMPARE(int(outcome.end), int(platform::ChildEnd::Exited));
        QCOMPARE(outcome.output.size(), qsizetype(64 * 1024));
        QVERIFY(outcome.output.endsWith("xxx\nLAST\n"));
    }

    // ---- kalvinora-cli with real Ghostscript ----

    // A PostScript file that never ends is ended by the time limit; the run
    // goes on with the next file and leaves nothing behind.
    void timeLimitEndsALoopingFileAndTheRunGoesOn()
    {
        QVERIFY(TestFiles::WriteFile(Path("loop.ps"), kLoopPs));
        QVERIFY(WritePostScript(Path("good.ps"), {"Good"}));

        const ProgramRun::Result r = Cli(
            {QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("loop.ps"), QStringLiteral("good.ps")});

        QVERIFY2(r.exitCode == 1, qPrintable(ProgramRun::Show(r)));
        QVERIFY2(r.err.contains(QLatin1String("loop.ps")) && r.err.contains(QLatin1String("took longer than 5 s")),
                 qPrintable(ProgramRun::Show(r)));
        QCOMPARE(PdfCheck::PdfText(Path("good.pdf")), QStringLiteral("Good"));
        const QStringList left = LeftOver({"loop.ps", "good.ps", "good.pdf"});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
        QVERIFY(ProcessCheck::SessionEmpties(r.session, 5000));
        // A hang guard, not a speed target: the limit ended the job.
        QVERIFY2(r.elapsedMs < 60000, qPrintable(QString::number(r.elapsedMs)));
    }

    // SIGINT and SIGTERM end the running Ghostscript with the program, and
    // the program removes its parameter file, work files and the output it
    // had begun.
    void signalEndsTheRunAndItsChildren_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    }
    void signalEndsTheRunAndItsChildren()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, status);
        QVERIFY(WritePicture(Path("photo.png"), QSize(40, 30)));
        QVERIFY(TestFiles::WriteFile(Path("loop.ps"), kLoopPs));
        QVERIFY(WritePostScript(Path("later.ps"), {"Later"}));

        const ProgramRun::Result r = Cli({QStringLiteral("--combine"), QStringLiteral("photo.png"),
                                          QStringLiteral("loop.ps"), QStringLiteral("later.ps")},
                                         [signalNumber](qint64 pid) {
                                             QThread::msleep(300);
                                             ::kill(pid_t(pid), signalNumber);
                                         });

        QVERIFY2(!r.crashed && r.exitCode == status, qPrintable(ProgramRun::Show(r)));
        QVERIFY(ProcessCheck::SessionEmpties(r.session, 5000));
        // No PDF, empty or half written, no work file of the picture, no
        // parameter file, no private copy of the settings.
        const QStringList left = LeftOver({"photo.png", "loop.ps", "later.ps"});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    }

    // Inputs that are not regular files could block the run for ever:
    // they are refused by name, and nothing is made for them.
    void inputsThatAreNotRegularFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link");
        QTest::newRow("FIFO named like a picture") << "photo.jpg" << false;
        QTest::newRow("link to a FIFO") << "linked.png" << true;
        QTest::newRow("FIFO named like a document") << "letter.docx" << false;
        QTest::newRow("FIFO named like PostScript") << "pipe.ps" << false;
    }
    void inputsThatAreNotRegularFilesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, link);
        const QString fifo = link ? Path("fifo") : Path(name);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (link)
            QVERIFY(QFile::link(fifo, Path(name)));
        QVERIFY(WritePostScript(Path("good.ps"), {"Good"}));

        const ProgramRun::Result r = Cli({name, QStringLiteral("good.ps")});

        QVERIFY2(r.exitCode == 1, qPrintable(ProgramRun::Show(r)));
        QVERIFY2(r.err.contains(name) && r.err.contains(QLatin1String("not a regular file")),
                 qPrintable(ProgramRun::Show(r)));
        QVERIFY(QFile::exists(Path("good.pdf")));
        QStringList expected{name, QStringLiteral("good.ps"), QStringLiteral("good.pdf")};
        if (link)
            expected << QStringLiteral("fifo");
        const QStringList left = LeftOver(expected);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    }

    // A value the settings cannot hold is a usage error, not a value
    // silently dropped.
    void valuesTheSettingsCannotHoldAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown paper") << QStringList{"--set", "PaperFormat=a4x"} << "unknown paper size 'a4x'";
        QTest::newRow("line break") << QStringList{"--set", "dtPrefix=one\ntwo"} << "cannot be stored";
        QTest::newRow("not a number") << QStringList{"--set", "DPIx=many"} << "DPIx expects a number";
        QTest::newRow("negative time limit") << QStringList{"--set", "JobTimeout=-1"} << "time limit";
        QTest::newRow("time limit not a number") << QStringList{"--timeout", "soon"} << "time limit";
        QTest::newRow("time limit negative") << QStringList{"--timeout", "-5"} << "time limit";
        QTest::newRow("no workers") << QStringList{"--jobs", "0"} << "--jobs takes a number";
        QTest::newRow("workers not a number") << QStringList{"--jobs", "all"} << "--jobs takes a number";
        QTest::newRow("negative stored workers") << QStringList{"--set", "Jobs=-1"} << "side by side";
    }
    void valuesTheSettingsCannotHoldAreUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QVERIFY(WritePostScript(Path("good.ps"), {"Good"}));
        const ProgramRun::Result r = Cli(arguments << QStringLiteral("good.ps"));
        QVERIFY2(r.exitCode == 2 && r.err.contains(message), qPrintable(ProgramRun::Show(r)));
        QVERIFY(!QFile::exists(Path("good.pdf")));
    }

    void knownPaperNamesAreTakenInAnyCase()
    {
        QVERIFY(WritePostScript(Path("good.ps"), {"Good"}));
        const ProgramRun::Result r =
            Cli({QStringLiteral("--set"), QStringLiteral("PaperFormat=A5"), QStringLiteral("good.ps")});
        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        QVERIFY2(
            PdfCheck::PdfInfoField(Path("good.pdf"), QStringLiteral("Page size")).contains(QLatin1String("420 x 595")),
            "the page is not A5");
    }

    // A settings file that is a FIFO or endless is not read: the run goes
    // on with the defaults and the file stays what it was.
    void settingsThatAreNotARegularFileAreRefused()
    {
        QVERIFY(QDir().mkpath(CliDataFolder()));
        const QString settings = CliDataFolder() + QStringLiteral("/settings.ini");
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        QVERIFY(WritePostScript(Path("good.ps"), {"Good"}));

        const ProgramRun::Result r = Cli({QStringLiteral("good.ps")});

        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        QVERIFY2(r.err.contains(settings) && r.err.contains(QLatin1String("not a regular file")),
                 qPrintable(ProgramRun::Show(r)));
        QVERIFY(QFile::exists(Path("good.pdf")));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(settings).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    // ---- The window, real Ghostscript ----

    // Cancel ends the Ghostscript job that runs now, not after it: the file
    // is reported as cancelled, nothing of it is written, no process is left.
    void cancelEndsTheRunningGhostscript()
    {
        QVERIFY(TestFiles::WriteFile(Path("loop.ps"), kLoopPs));
        QVERIFY(WritePostScript(Path("more.ps"), {"More"}));
        RecordingDialogHost dialogs;
        ScopedDialogHost host(&dialogs);
        TFormMainPDF window;
        window.findChild<QAction*>(QStringLiteral("menuPDF"))->trigger();
        window.findChild<QAction*>(QStringLiteral("menuEncrypNo"))->trigger();
        // One worker: more.ps waits until loop.ps is over, and the cancel
        // keeps it from starting at all.
        window.State().Jobs = 1;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.Browser()->BrowseTo(m_dir->path()));
        QTRY_COMPARE(window.Browser()->ListView()->model()->rowCount(window.Browser()->ListView()->rootIndex()), 2);
        SelectFiles(window.Browser()->ListView(), {"loop.ps", "more.ps"});

        auto* start = window.findChild<ImageButton*>(QStringLiteral("ButtonStart"));
        auto* cancel = window.findChild<ImageButton*>(QStringLiteral("ButtonCancel"));
        bool ghostscriptRan = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (ProcessCheck::DescendantsOf(::getpid()).isEmpty())
                return;
            ghostscriptRan = true;
            poll.stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        poll.start(100);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(start, Qt::LeftButton);
        poll.stop();

        QVERIFY(ghostscriptRan);
        QVERIFY2(timer.elapsed() < 60000, "the loop ran on after cancel");
        QVERIFY(ProcessCheck::DescendantsOf(::getpid()).isEmpty());
        QVERIFY(window.Summary());
        QListWidget* problems = window.Summary()->Problems();
        QCOMPARE(problems->count(), 1);
        const QString loop = QFileInfo(Path("loop.ps")).canonicalFilePath();
        QCOMPARE(problems->item(0)->text(), loop + QStringLiteral(": ") + JobStoppedMessage(loop, false, 300));
        const QStringList left =
            QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY2(left == QStringList({"loop.ps", "more.ps"}), qPrintable(left.join(QStringLiteral(", "))));
    }

    // ---- The office, real LibreOffice ----

    // The office takes seconds to start: the window goes on meanwhile, and
    // cancel ends the start at once, leaving no office behind.
    void officeStartKeepsTheWindowAliveAndCancels()
    {
        QVERIFY2(LibreOfficeApplication::Installed(), "LibreOffice is needed");
        LibreOfficeApplication::Shutdown();
        SetOfficeApplicationFactory({});
        const QString doc = Path("letter.docx");
        QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/fixture.docx")), doc));
        RecordingDialogHost dialogs;
        ScopedDialogHost host(&dialogs);
        ProgramState state = StateFor({doc});
        TestRunWindow window;

        int ticks = 0;
        bool officeStarting = false;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            ++ticks;
            // Cancel while the office process starts, long before it answers:
            // once the window has kept ticking for a while and the office's
            // process is there but not yet connected.
            if (!officeStarting && ticks >= 10 && !ProcessCheck::DescendantsOf(::getpid()).isEmpty()
                && LibreOfficeApplication::RunningProcessId() < 0) {
                officeStarting = true;
                ButtonCancelClick(state);
            }
        });
        ticker.start(20);
        const ConversionReport report = ButtonStartClick(state, window);
        ticker.stop();

        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(officeStarting);
        QVERIFY(report.Cancelled);
        QCOMPARE(LibreOfficeApplication::RunningProcessId(), qint64(-1));
        QVERIFY(ProcessCheck::DescendantsOf(::getpid()).isEmpty());
        QVERIFY(!QFile::exists(Path("letter.pdf")));
        QVERIFY(!QFile::exists(Path("letter.ps")));
    }

    // An office that stops answering on a document is ended by the time
    // limit; that document fails by name and the next one gets a new office.
    void officeTimeLimitEndsTheDocumentAndTheRunGoesOn()
    {
        QVERIFY2(LibreOfficeApplication::Installed(), "LibreOffice is needed");
        SetOfficeApplicationFactory({});
        const QString first = Path("first.docx");
        const QString second = Path("second.docx");
        QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/fixture.docx")), first));
        QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/fixture.docx")), second));
        RecordingDialogHost dialogs;
        ScopedDialogHost host(&dialogs);
        ProgramState state = StateFor({first, second});
        state.JobTimeout = 3;
        TestRunWindow window;
        qint64 stopped = -1;
        // Once connected, the office stops answering: as a document that
        // hangs it would make it.
        window.onStep = [&] {
            if (stopped < 0 && LibreOfficeApplication::RunningProcessId() > 0) {
                stopped = LibreOfficeApplication::RunningProcessId();
                ::kill(pid_t(stopped), SIGSTOP);
            }
        };

        const ConversionReport report = ButtonStartClick(state, window);

        QVERIFY(stopped > 0);
        QCOMPARE(report.Failures.size(), 1);
        QVERIFY2(report.Failures.first().startsWith(first)
                     && report.Failures.first().contains(QStringLiteral("länger als 3 s")),
                 qPrintable(report.Failures.join('\n')));
        QCOMPARE(report.SuccessCount, 1);
        QVERIFY(QFile::exists(Path("second.pdf")));
        QVERIFY(!QFile::exists(Path("first.pdf")));
        QVERIFY(ProcessCheck::InGroup(stopped).isEmpty());
        LibreOfficeApplication::Shutdown();
    }
};

KALVINORA_TEST_MAIN(TestJobsEnd)
#include "TestJobsEnd.moc"
