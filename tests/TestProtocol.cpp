/*
 * Tests the protocol log that WriteProtocol writes to ProtocolFileName(). It covers switching the
 * log off, turning each message into a CR LF line ending in " - " plus the message, and mending
 * the line ends of an older log. It also covers keeping the line count within bounds, what a
 * read-only or unreadable log does, and the German format of LocaleTimestamp. init removes the log
 * before every test and switches the protocol on, so a test starts without a file unless it writes
 * one with WriteLines.
 */
#include "support/TestEnvironment.h"

#include "core/Protocol.h"
#include "core/Tools.h"

#include <QApplication>
#include <QFile>
#include <QLocale>

namespace {

// Reads the file as raw lines split at LF, so each line but the last keeps its CR. One final CR LF
// is chopped first, so the end of the file gives no empty item. A file that cannot be opened gives
// an empty list.
QList<QByteArray> Lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    if (all.endsWith("\r\n"))
        all.chop(2);
    return all.split('\n');
}

// Replaces the file with count lines, "old 1" to "old count", each ended by CR LF. QVERIFY here
// returns only from this helper, not from the calling test.
void WriteLines(const QString& path, int count)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int i = 1; i <= count; ++i)
        f.write("old " + QByteArray::number(i) + "\r\n");
}

}  // namespace

class TestProtocol : public QObject {
    Q_OBJECT

    QString log() const { return ProtocolFileName(); }

private slots:
    void init()
    {
        // Gives back the write permission that readOnlyLogLeavesCallerAndFileAlone took away,
        // before the log is removed for the next test.
        QFile::setPermissions(log(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(log());
        // Every test expects the protocol on unless it turns it off itself.
        SetProtocolEnabled(true);
    }

    void switchedOffTouchesNothing()
    {
        SetProtocolEnabled(false);
        WriteProtocol("nothing");
        QVERIFY(!QFile::exists(log()));
        WriteLines(log(), 3);
        // With the protocol off, no log is created, and an existing log keeps both its line count
        // and its modification time, so it is not even rewritten.
        const QDateTime before = QFileInfo(log()).lastModified();
        WriteProtocol("nothing");
        QCOMPARE(Lines(log()).size(), 3);
        QCOMPARE(QFileInfo(log()).lastModified(), before);
    }

    void firstLineCreatesTheFile()
    {
        WriteProtocol(QStringLiteral("Start GetPrinterlist"));
        const auto lines = Lines(log());
        QCOMPARE(lines.size(), 1);
        // Lines chops the only CR LF, so the single line may end with or without CR; the raw read
        // below checks that the file really ends in CR LF.
        QVERIFY(lines[0].endsWith(" - Start GetPrinterlist\r") || lines[0].endsWith(" - Start GetPrinterlist"));
        QFile f(log());
        f.open(QIODevice::ReadOnly);
        QVERIFY(f.readAll().endsWith(" - Start GetPrinterlist\r\n"));
    }

    void emptyMessageAndLineBreaks()
    {
        // An empty message still gives a line of its own, ending in " - ".
        WriteProtocol(QString());
        // A line break inside a message is written as it is, so the text after it shows up without
        // the prefix.
        WriteProtocol(QStringLiteral("one\r\ntwo"));
        WriteProtocol(QStringLiteral("three"));
        QFile f(log());
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = f.readAll().split('\n');
        QVERIFY(lines[0].endsWith(" - \r"));
        QVERIFY(lines[1].endsWith(" - one\r"));
        QCOMPARE(lines[2], QByteArray("two\r"));  // read back as a line of its own
        QVERIFY(lines[3].endsWith(" - three\r"));
    }

    // A log whose lines do not all end in CR LF (written by hand, or cut
    // short) is written anew with CR LF after every line; one that does is
    // only added to.
    void lineEndsOfAnOlderLog_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("LF lines") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR") << QByteArray("a\rb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("last line open") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    }

    void lineEndsOfAnOlderLog()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, kept);
        {
            QFile f(log());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(existing);
        }
        // The second message checks that writing goes on after the mended part without touching it
        // again.
        WriteProtocol(QStringLiteral("new"));
        WriteProtocol(QStringLiteral("newer"));
        QFile f(log());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QVERIFY2(all.startsWith(kept), all.constData());
        // After the kept text come the two new lines and, after the last LF, an empty item.
        const QList<QByteArray> added = all.mid(kept.size()).split('\n');
        QCOMPARE(added.size(), 3);
        QVERIFY(added[0].endsWith(" - new\r"));
        QVERIFY(added[1].endsWith(" - newer\r"));
        QVERIFY(added[2].isEmpty());
    }

    void trimming_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("after");
        QTest::addColumn<QByteArray>("first");
        // Up to 1001 lines are left to grow; a longer log is cut to its last 900 lines, new one
        // included. 1001 old lines plus 1 new make 1002, so the last 900 start at old 103; 5000
        // plus 1 start at old 4102. Lines keeps the CR on the first line.
        QTest::newRow("999 grows") << 999 << 1000 << QByteArray("old 1\r");
        QTest::newRow("1000 grows to 1001") << 1000 << 1001 << QByteArray("old 1\r");
        QTest::newRow("1001 is cut to 900") << 1001 << 900 << QByteArray("old 103\r");
        QTest::newRow("5000 cut in one call") << 5000 << 900 << QByteArray("old 4102\r");
    }

    void trimming()
    {
        QFETCH(int, existing);
        QFETCH(int, after);
        QFETCH(QByteArray, first);
        WriteLines(log(), existing);
        WriteProtocol(QStringLiteral("new"));
        const auto lines = Lines(log());
        QCOMPARE(lines.size(), after);
        QCOMPARE(lines.first(), first);
        // The last line has no CR, because Lines chopped the final CR LF.
        QVERIFY(lines.last().endsWith(" - new"));
    }

    void linesAddedByAnotherProgramAreCounted()
    {
        // Our own lines only append; what another program wrote in between
        // (here in bare LF) still counts towards the limit and is mended.
        WriteLines(log(), 995);
        WriteProtocol(QStringLiteral("mine"));
        WriteProtocol(QStringLiteral("mine again"));
        // 995 old lines plus two of our own make 997, below the limit, so nothing was cut.
        QCOMPARE(Lines(log()).size(), 997);
        {
            QFile f(log());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
            // Ten LF-ended lines from outside bring the file to 1007 lines, so the next message
            // cuts it to 900.
            for (int i = 1; i <= 10; ++i)
                f.write("other " + QByteArray::number(i) + "\n");
        }
        WriteProtocol(QStringLiteral("new"));
        const auto lines = Lines(log());
        QCOMPARE(lines.size(), 900);
        QVERIFY(lines.last().endsWith(" - new"));
        // Every kept line but the last, the outside ones included, ends in CR, so it was rewritten
        // with CR LF.
        for (const QByteArray& line : lines.first(lines.size() - 1))
            QVERIFY2(line.endsWith('\r'), line.constData());
    }

    void readOnlyLogLeavesCallerAndFileAlone()
    {
        WriteLines(log(), 2);
        // With only read permission, the write fails without throwing and leaves both lines as
        // they were.
        QFile::setPermissions(log(), QFileDevice::ReadOwner);
        WriteProtocol(QStringLiteral("lost"));
        QCOMPARE(Lines(log()).size(), 2);
    }

    void unreadableLogReachesTheCaller()
    {
        // The log path taken by a folder: reading fails, which reaches the caller.
        QDir().mkpath(log());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteProtocol(QStringLiteral("x")));
        // The folder is removed again so that the next test can create the log.
        QDir().rmdir(log());
    }

    void timestampFormat_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("afternoon") << QDateTime(QDate(2008, 12, 9), QTime(14, 3, 27))
                                   << QStringLiteral("09.12.2008 14:03:27");
        // At exactly midnight only the date is shown; one second later the time follows.
        QTest::newRow("midnight") << QDateTime(QDate(2008, 12, 9), QTime(0, 0, 0)) << QStringLiteral("09.12.2008");
        QTest::newRow("one second past") << QDateTime(QDate(2008, 12, 9), QTime(0, 0, 1))
                                         << QStringLiteral("09.12.2008 00:00:01");
    }

    void timestampFormat()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        const QLocale saved;
        // The default locale is German while LocaleTimestamp runs and is set back to the saved one
        // afterwards.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(LocaleTimestamp(when), expected);
        QLocale::setDefault(saved);
    }
};

KALVINORA_TEST_MAIN(TestProtocol)
#include "TestProtocol.moc"
