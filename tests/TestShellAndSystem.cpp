/*
 * Checks the shell and system helpers against a live session: deleting to the trash, running a
 * child program while the event loop keeps going, opening files, the printer list, version text,
 * disk space and screen values. Each test writes its scratch files into one temporary folder
 * shared by the class. init turns the protocol on, and cleanup resets the printer system so
 * printers added by one test do not reach the next.
 */
#include "support/ListedPrinter.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/Protocol.h"
#include "core/Tools.h"
#include "platform/PrinterSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Writes data to path and hands the path back, so a test can create and name a file in one
// expression; the one-byte default is enough wherever only the file's presence is tested.
QString MakeFile(const QString& path, const QByteArray& data = "x")
{
    TestFiles::WriteFile(path, data);
    return path;
}

}  // namespace

class TestShellAndSystem : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { SetProtocolEnabled(true); }
    void cleanup() { PrinterSystem::Instance().Reset(); }

    void deleteGoesToTheTrashSilently()
    {
        const QString a = MakeFile(m_dir.filePath("a.pdf"));
        const QString b = MakeFile(m_dir.filePath("b c.ps"));
        QDir().mkpath(m_dir.filePath("folder"));
        // dfFilesOnly must leave the folder in place even though it is in the list, while both
        // files, one with a space in its name, end up under the trash below
        // TestEnvironment::Home().
        QVERIFY(ShellDeleteFiles(nullptr, {a, b, m_dir.filePath("folder")}, dfSilent | dfAllowUndo | dfFilesOnly));
        QVERIFY(!QFile::exists(a));
        QVERIFY(!QFile::exists(b));
        QVERIFY(QFileInfo(m_dir.filePath("folder")).isDir());  // files only
        const QString trash = TestEnvironment::Home() + QStringLiteral("/share/Trash/files/");
        QVERIFY(QFile::exists(trash + "a.pdf"));
        QVERIFY(QFile::exists(trash + "b c.ps"));
    }

    void runAndWaitKeepsTheWindowAlive()
    {
        QPushButton button(QStringLiteral("Abbrechen"));
        button.show();
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        // The click lands 300 ms into a one-second sleep and is only counted if
        // ShellExecuteAndWait keeps processing events while it waits; the 50 ms timer would tick
        // about 20 times, so requiring 10 leaves room for a slow machine.
        QTimer::singleShot(300, &button, [&] { QTest::mouseClick(&button, Qt::LeftButton); });

        QElapsedTimer clock;
        clock.start();
        QVERIFY(ShellExecuteAndWait(QStringLiteral("sleep"), QStringLiteral("1")));
        // 900 rather than 1000 ms allows for timer granularity while still proving the call waited
        // for the child to end.
        QVERIFY(clock.elapsed() >= 900);
        QCOMPARE(clicks, 1);
        QVERIFY(ticks >= 10);
    }

    void runAndWaitReportsExitAndOutput()
    {
        // The overload taking ChildLimits returns a ChildOutcome instead of a bool; the child
        // writes to stderr and exits with 3, so output must hold stderr text.
        const platform::ChildOutcome outcome = ShellExecuteAndWait(
            QStringLiteral("sh"), QStringList{"-c", "echo oops >&2; exit 3"}, platform::ChildLimits{});
        QCOMPARE(int(outcome.end), int(platform::ChildEnd::Exited));
        QCOMPARE(outcome.exitCode, 3);
        QCOMPARE(outcome.output.trimmed(), QByteArray("oops"));
        // A program that does not exist makes the two-argument form return false.
        QVERIFY(!ShellExecuteAndWait(m_dir.filePath("no-such-program"), QString()));
    }

    void openingAFileWithoutProgramFails()
    {
        // The file exists but has an unknown extension and no recognisable content, so no program
        // can open it; a file that does not exist fails as well.
        QVERIFY(!ShellExecuteFile(MakeFile(m_dir.filePath("data.kvx-unknown-type"), QByteArray(64, '\x01'))));
        QVERIFY(!ShellExecuteFile(m_dir.filePath("missing.pdf")));
    }

    void tryOpen()
    {
        const QString ok = MakeFile(m_dir.filePath("ok.ps"));
        QVERIFY(TryOpen(ok));
        const QString ro = MakeFile(m_dir.filePath("ro.ps"));
        // Owner read without write makes TryOpen fail, so it checks more than existence.
        QFile::setPermissions(ro, QFileDevice::ReadOwner);
        QVERIFY(!TryOpen(ro));
        QVERIFY(!TryOpen(m_dir.filePath("missing.ps")));
        // Only failures are logged, each as " - Error TryOpen: " plus the path and CRLF; the
        // successful open of ok.ps leaves no line.
        QFile log(ProtocolFileName());
        log.open(QIODevice::ReadOnly);
        const QByteArray text = log.readAll();
        QVERIFY(text.contains(" - Error TryOpen: " + ro.toUtf8() + "\r\n"));
        QVERIFY(text.contains(" - Error TryOpen: " + m_dir.filePath("missing.ps").toUtf8() + "\r\n"));
        QVERIFY(!text.contains("ok.ps"));
    }

    void printers()
    {
        PrinterSystem::Instance().AddPrinter(std::make_shared<ListedPrinter>(QStringLiteral("Office Laser")));
        QStringList list{QStringLiteral("kept")};
        // GetPrinterlist appends to what the list already holds, here "kept", with the built-in
        // printer ahead of the one added above.
        GetPrinterlist(list);
        QCOMPARE(list, (QStringList{"kept", PrinterSystem::BuiltInPrinterName(), "Office Laser"}));
        // The lookup ignores case and counts from the built-in printer at 0, so "office LASER" is
        // 1; an unknown name gives -1.
        QCOMPARE(FindPrinterIndex(QStringLiteral("office LASER")), 1);
        QCOMPARE(FindPrinterIndex(QStringLiteral("Nowhere")), -1);
        QCOMPARE(FindPrinterIndex(PrinterSystem::BuiltInPrinterName()), 0);
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // "%3:d" takes the argument at index 3 counting from zero, so FormatVersion(format, 4, 5,
        // 0, 312) yields 312 and skips the 0; a plain %d takes the arguments in order.
        QTest::newRow("caption") << "%d.%d (build %3:d)"
                                 << "4.5 (build 312)";
        QTest::newRow("support file") << "%d.%d.%d.%d"
                                      << "4.5.0.312";
        QTest::newRow("creator line") << " %d.%d build %3:d"
                                      << " 4.5 build 312";
    }

    void versionText()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatVersion(format, 4, 5, 0, 312), expected);
    }

    void versionOfTheRunningProgram()
    {
        // Only the shape is checked, four dot-separated numbers, since the actual version depends
        // on the build.
        QVERIFY(GetFileVersionText(QStringLiteral("%d.%d.%d.%d"))
                    .contains(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$")));
    }

    void diskSpace()
    {
        int64_t free = -1, total = -1;
        GetDiskSpace(m_dir.path(), free, total);
        QVERIFY(total > 0);
        QVERIFY(free > 0 && free <= total);
        // A folder that does not exist sets both values to 0 instead of keeping the earlier
        // results.
        GetDiskSpace(m_dir.filePath("no/such/folder"), free, total);
        QCOMPARE(free, int64_t(0));
        QCOMPARE(total, int64_t(0));
    }

    void screenAndSystem()
    {
        QVERIFY(GetScreenDPI() > 0);
        // IsWindows2000OrLater is expected to be true on this platform too.
        QVERIFY(IsWindows2000OrLater());
    }
};

KALVINORA_TEST_MAIN(TestShellAndSystem)
#include "TestShellAndSystem.moc"
