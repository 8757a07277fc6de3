/*
 * Checks two output-folder helpers through data-driven tests. IsLocalOutputFolder must accept
 * absolute paths and refuse network shares in either slash style, URLs, relative paths and the
 * empty string. RememberOutputFolder edits a history list in place, and each row compares the
 * whole list afterwards, so both order and content are fixed. A final loop of twelve choices
 * checks the size cap that ProgramState::kOutputDirHistoryMax gives.
 */
#include "support/TestEnvironment.h"

#include "core/OutputFolders.h"
#include "core/ProgramState.h"

#include <QCoreApplication>
#include <QTest>

// The output folders the main window remembers and the ones it refuses.
class TestOutputFolders : public QObject {
    Q_OBJECT
private slots:
    void onlyLocalFoldersAreTaken_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("local");
        QTest::newRow("absolute path") << "/home/anna/PDF" << true;
        QTest::newRow("root") << "/" << true;
        QTest::newRow("network share, slashes") << "//server/share" << false;
        QTest::newRow("network share, backslashes") << "\\\\server\\share" << false;
        QTest::newRow("URL") << "smb://server/share" << false;
        QTest::newRow("relative path") << "PDF/out" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyLocalFoldersAreTaken()
    {
        QFETCH(QString, folder);
        QFETCH(bool, local);
        // Each row's flag is compared directly, so the empty string has to give a plain false.
        QCOMPARE(IsLocalOutputFolder(folder), local);
    }

    void historyPutsTheChoiceFirstOnce_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new folder") << QStringList{"/a", "/b"} << "/c" << QStringList{"/c", "/a", "/b"};
        QTest::newRow("known folder moves up")
            << QStringList{"/a", "/b", "/c"} << "/c" << QStringList{"/c", "/a", "/b"};
        // Matching ignores letter case, and the chosen spelling wins: "/Daten" leaves the list and
        // "/daten" goes to the front.
        QTest::newRow("letter case does not make another folder")
            << QStringList{"/a", "/Daten"} << "/daten" << QStringList{"/daten", "/a"};
        // Duplicates are dropped even when they are not the chosen folder: "/A" goes because it
        // matches the earlier "/a".
        QTest::newRow("older duplicates go too")
            << QStringList{"/a", "/b", "/A"} << "/c" << QStringList{"/c", "/a", "/b"};
    }
    void historyPutsTheChoiceFirstOnce()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, chosen);
        QFETCH(QStringList, expected);
        // The list passed in is changed in place.
        RememberOutputFolder(history, chosen);
        QCOMPARE(history, expected);
    }

    void historyKeepsTheLastTen()
    {
        QStringList history;
        // Twelve choices, /out/0 to /out/11, under a cap of ten: the newest is first, /out/0 and
        // /out/1 fall off, and /out/2 is left last.
        for (int i = 0; i < 12; ++i)
            RememberOutputFolder(history, QStringLiteral("/out/%1").arg(i));
        QCOMPARE(history.size(), ProgramState::kOutputDirHistoryMax);
        QCOMPARE(history.first(), QStringLiteral("/out/11"));
        QCOMPARE(history.last(), QStringLiteral("/out/2"));
    }
};

KALVINORA_TEST_MAIN(TestOutputFolders)
#include "TestOutputFolders.moc"
