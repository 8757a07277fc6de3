#include "support/ProcessCheck.h"
#include "support/TestEnvironment.h"

#include "platform/office/LibreOfficeApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

// An office that stops answering, and a program that is killed while its
// office runs: neither may leave the program hanging or an office behind.
namespace {

const char* kChildVariable = "KALVINORA_OFFICE_KILLED_CHILD";

// The state letter of /proc/<pid>/stat ('T' stopped), '?' when it is gone.
char ProcessState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line[close + 2] : '?';
}

}  // namespace

class TestOfficeWatchdog : public QObject {
    Q_OBJECT

private slots:
    void officeThatStopsAnsweringIsEnded()
    {
        const int callTimeout = LibreOfficeApplication::CallTimeoutMs();
        LibreOfficeApplication::SetTimeouts(LibreOfficeApplication::StartTimeoutMs(), 3000);
        auto app = LibreOfficeApplication::Connect(TestEnvironment::DataFolder());
        const qint64 pid = static_cast<LibreOfficeApplication*>(app.get())->ProcessId();
        QVERIFY(ProcessCheck::Runs(pid));

        ::kill(pid_t(pid), SIGSTOP);
        // The stop is delivered when the office is next scheduled: the call
        // goes out once the office is seen stopped.
        QElapsedTimer stopping;
        stopping.start();
        while (ProcessState(pid) != 'T' && stopping.elapsed() < 5000)
            QThread::msleep(5);
        QCOMPARE(ProcessState(pid), 'T');
        QElapsedTimer timer;
        timer.start();
        QString message;
        try {
            // Opening a document starts with a question to the office.
            app->DocumentsOpen(TestEnvironment::FixturePath(QStringLiteral("office/fixture.docx")));
        } catch (const std::runtime_error& e) {
            message = QString::fromStdString(e.what());
        }
        if (message.isEmpty())
            qWarning("the stopped office answered after %lld ms; its state now: %c",
                     static_cast<long long>(timer.elapsed()), ProcessState(pid));
        LibreOfficeApplication::SetTimeouts(LibreOfficeApplication::StartTimeoutMs(), callTimeout);
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(message, QStringLiteral("LibreOffice did not answer within 3 seconds and was ended."));
        QVERIFY(!ProcessCheck::Runs(pid));
        QCOMPARE(LibreOfficeApplication::RunningProcessId(), qint64(-1));

        // The connection is dead for good, and the profile is free for the
        // next office.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, app->DocumentsCount());
        QLockFile lock(TestEnvironment::DataFolder() + QStringLiteral("office/profile.lock"));
        QVERIFY(lock.tryLock(0));
    }

    void officeDiesWithAKilledProgram()
    {
        if (qEnvironmentVariableIsSet(kChildVariable)) {
            // The program side: start the office, tell its id, and die
            // without any chance to clean up.
            auto app = LibreOfficeApplication::Connect(TestEnvironment::DataFolder());
            std::printf("office %lld\n",
                        static_cast<long long>(static_cast<LibreOfficeApplication*>(app.get())->ProcessId()));
            std::fflush(stdout);
            ::kill(::getpid(), SIGKILL);
            return;
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("officeDiesWithAKilledProgram")});
        QVERIFY(child.waitForFinished(180000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QByteArray output = child.readAllStandardOutput();
        const qsizetype at = output.indexOf("office ");
        QVERIFY2(at >= 0, output.constData());
        const qint64 pid = output.mid(at + 7).split('\n').first().toLongLong();
        QVERIFY(pid > 0);
        QVERIFY2(ProcessCheck::Ends(pid, 10000), "the office outlived the program");
    }

    void cleanupTestCase() { LibreOfficeApplication::Shutdown(); }
};

KALVINORA_TEST_MAIN(TestOfficeWatchdog)
#include "TestOfficeWatchdog.moc"
