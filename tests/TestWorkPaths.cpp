/*
 * Tests the work-path helpers CheckPSPath, CheckOutPath, ShortPath and ReleaseShortPaths on real
 * folders in one temporary directory shared by all tests. CheckPSPath must choose the folder,
 * strip some characters from the name, create an empty work file under a free name without
 * touching existing entries, and log three protocol lines only when it succeeds. CheckOutPath only
 * composes a name and creates nothing. ShortPath must give blank-free aliases reaching the same
 * file or folder, and ReleaseShortPaths must remove those aliases and nothing else. init clears
 * the protocol and resets the state; cleanup releases aliases after every test.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/UniCodeException.h"
#include "engine/WorkPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace TestFiles;

// Built from its code point, so the euro sign does not depend on the source file's encoding.
const QString kEuro = QString(QChar(0x20AC));

}  // namespace

class TestWorkPaths : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reset in init so no test sees another's settings.
    ProgramState m_state;

    // Makes the folder below the temporary directory if needed and returns it with a trailing
    // slash, so file names can be appended directly; a folder made earlier is reused as it is.
    QString Dir(const QString& name)
    {
        const QString path = m_dir.path() + '/' + name;
        QDir().mkpath(path);
        return path + '/';
    }

private slots:
    void init()
    {
        SetProtocolEnabled(true);
        QFile::remove(ProtocolFileName());
        m_state = ProgramState();
        // Ends with a slash, so expected paths are PSDir plus a bare name.
        m_state.PSDir = Dir(QStringLiteral("psdir"));
    }
    void cleanup() { ReleaseShortPaths(); }

    void workFilePath_data()
    {
        QTest::addColumn<QString>("sourceDir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usePSDir");
        // Expected folder: a comma, equals sign or euro sign in the source folder moves the work
        // file to PSDir even without UsePSDir; the same characters in the file name are removed
        // instead, and a blank stays in both.
        QTest::addColumn<bool>("inPSDir");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("next to the source") << "docs"
                                            << "report.ps" << false << false << "report.ps";
        QTest::newRow("PSDir when asked") << "docs"
                                          << "report.ps" << true << true << "report.ps";
        QTest::newRow("comma in the folder") << "a,b"
                                             << "report.ps" << false << true << "report.ps";
        QTest::newRow("equals sign in the folder") << "a=b"
                                                   << "report.ps" << false << true << "report.ps";
        QTest::newRow("euro sign in the folder") << "a" + kEuro << "report.ps" << false << true << "report.ps";
        QTest::newRow("three characters removed") << "docs"
                                                  << "Re=port" + kEuro + ",1.ps" << false << false << "Report1.ps";
        QTest::newRow("blank stays") << "my docs"
                                     << "my report.ps" << false << false << "my report.ps";
    }
    void workFilePath()
    {
        QFETCH(QString, sourceDir);
        QFETCH(QString, name);
        QFETCH(bool, usePSDir);
        QFETCH(bool, inPSDir);
        QFETCH(QString, expectedName);
        m_state.UsePSDir = usePSDir;
        const QString source = Dir(sourceDir) + name;
        const QString expected = (inPSDir ? m_state.PSDir : Dir(sourceDir)) + expectedName;

        // The returned path is the work file, which exists afterwards and is empty.
        QCOMPARE(CheckPSPath(m_state, source), expected);
        QVERIFY(QFileInfo(expected).isFile());
        QCOMPARE(QFileInfo(expected).size(), 0);
        QCOMPARE(LogMessages(), (QStringList{QStringLiteral("CheckPSPath1: ") + source,
                                             QStringLiteral("CheckPSPath UsePsDir ") + (usePSDir ? "True" : "False"),
                                             QStringLiteral("CheckPSPath2: ") + expected}));
        // Several rows use "report.ps" in "docs"; removing it keeps the next row from finding the
        // name taken and getting a "~1" name.
        QVERIFY(QFile::remove(expected));
    }

    // Whatever has the work file's name (the user's own file, a link
    // planted in a shared folder, even one that leads nowhere) is left alone;
    // the work file takes the next free name and is the user's alone.
    void takenNamesAreLeftAlone_data()
    {
        QTest::addColumn<QStringList>("taken");  // "name" a file, "name>target" a link
        QTest::addColumn<QString>("expected");
        QTest::newRow("the user's file") << QStringList{"photo.ps"} << "photo~1.ps";
        QTest::newRow("link to the user's file") << QStringList{"photo.ps>victim.txt"} << "photo~1.ps";
        QTest::newRow("link that leads nowhere") << QStringList{"photo.ps>missing.txt"} << "photo~1.ps";
        QTest::newRow("several taken") << QStringList{"photo.ps", "photo~1.ps>victim.txt", "photo~2.ps"}
                                       << "photo~3.ps";
    }
    void takenNamesAreLeftAlone()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        // One folder per row, so names taken in one row are not seen by another.
        const QString dir = Dir(QStringLiteral("taken ") + QTest::currentDataTag());
        QVERIFY(WriteFile(dir + QStringLiteral("victim.txt"), "the user's own"));
        for (const QString& t : taken) {
            const QStringList parts = t.split('>');
            if (parts.size() == 2)
                QVERIFY(QFile::link(dir + parts[1], dir + parts[0]));
            else
                QVERIFY(WriteFile(dir + t, "%!PS\nthe user's own\n"));
        }
        QCOMPARE(CheckPSPath(m_state, dir + QStringLiteral("photo.ps")), dir + expected);
        QCOMPARE(QFileInfo(dir + expected).size(), 0);
        // Masked to permission bits; only read and write for the file's owner, reported both as
        // owner and as user because the test's user owns it.
        QCOMPARE(QFileInfo(dir + expected).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(ReadFile(dir + QStringLiteral("victim.txt")), QByteArray("the user's own"));
        // The dangling link's target is not created through the link.
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("missing.txt")));
        for (const QString& t : taken) {
            const QStringList parts = t.split('>');
            if (parts.size() == 2)
                QCOMPARE(QFile::symLinkTarget(dir + parts[0]), dir + parts[1]);
            else
                QCOMPARE(ReadFile(dir + t), QByteArray("%!PS\nthe user's own\n"));
        }
    }

    // With "scan.ps" and "scan~1.ps" through "scan~99.ps" taken, no free name is found; the
    // failure names the first-choice path and nothing new is created, so 100 files remain.
    void noFreeNameIsRefusedNamingTheFile()
    {
        const QString dir = Dir(QStringLiteral("full"));
        QVERIFY(WriteFile(dir + QStringLiteral("scan.ps"), "x"));
        for (int n = 1; n < 100; ++n)
            QVERIFY(WriteFile(dir + QStringLiteral("scan~%1.ps").arg(n), "x"));
        QString failure;
        try {
            CheckPSPath(m_state, dir + QStringLiteral("scan.ps"));
        } catch (const ItemFailure& e) {
            failure = e.Message();
        }
        QVERIFY2(failure.startsWith(QStringLiteral("Die Arbeitsdatei ") + dir
                                    + QStringLiteral("scan.ps kann nicht angelegt werden (")),
                 qPrintable(failure));
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 100);
    }

    // An empty PSDir puts the work file directly under "/"; both creating it there and failing for
    // lack of rights are accepted, and the process id keeps the name apart from other runs.
    void emptyPSDirGivesARootedName()
    {
        m_state.UsePSDir = true;
        m_state.PSDir.clear();
        const QString name = QStringLiteral("kalvinora-workpath-%1.ps").arg(QCoreApplication::applicationPid());
        try {
            QCOMPARE(CheckPSPath(m_state, Dir(QStringLiteral("src")) + name), QStringLiteral("/") + name);
            QFile::remove(QStringLiteral("/") + name);
        } catch (const std::exception& e) {
            // Without the right to write into "/" the creation fails, naming the path.
            QVERIFY2(QString::fromStdString(e.what()).contains(QStringLiteral("/") + name), e.what());
        }
    }

    void workFileThatCannotBeCreatedRaisesWithoutLogging()
    {
        // A folder below a regular file cannot exist, whoever runs the test.
        const QString blocker = Dir(QStringLiteral("blocked")) + QStringLiteral("file");
        QVERIFY(WriteFile(blocker, "x"));
        m_state.UsePSDir = true;
        // A trailing slash, as PSDir values from Dir carry.
        m_state.PSDir = blocker + '/';
        bool raised = false;
        try {
            CheckPSPath(m_state, Dir(QStringLiteral("src")) + QStringLiteral("report.ps"));
        } catch (const std::exception& e) {
            raised = true;
            QVERIFY2(QString::fromStdString(e.what()).contains(blocker), e.what());
        }
        QVERIFY(raised);
        // The three CheckPSPath lines are only written when creation succeeds.
        QVERIFY(LogMessages().isEmpty());
    }

    void outputPath_data()
    {
        QTest::addColumn<QString>("outputDir");
        QTest::addColumn<QString>("name");
        // Output folders with and without a trailing slash give the same path; in the name the
        // equals and euro signs go but the comma stays.
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("next to the source") << ""
                                            << "report.doc"
                                            << "report.doc";
        QTest::newRow("output folder") << "out"
                                       << "report.doc"
                                       << "report.doc";
        QTest::newRow("output folder with delimiter") << "out/"
                                                      << "report.doc"
                                                      << "report.doc";
        QTest::newRow("comma stays") << ""
                                     << "Re=port" + kEuro + ",1.ps"
                                     << "Report,1.ps";
    }
    void outputPath()
    {
        QFETCH(QString, outputDir);
        QFETCH(QString, name);
        QFETCH(QString, expectedName);
        const QString sourceDir = Dir(QStringLiteral("src"));
        const QString source = sourceDir + name;
        if (!outputDir.isEmpty())
            m_state.OutputDir = m_dir.path() + '/' + outputDir;
        // Both output-folder rows expect "out/" below the temporary directory.
        const QString base = outputDir.isEmpty() ? sourceDir : m_dir.path() + QStringLiteral("/out/");
        QCOMPARE(CheckOutPath(m_state, source), base + expectedName);
        QStringList log{QStringLiteral("CheckOutPath1: ") + source,
                        QStringLiteral("CheckOutPath2: ") + base + expectedName};
        if (!outputDir.isEmpty())
            log << QStringLiteral("CheckOutPath3: ") + m_state.OutputDir;
        QCOMPARE(LogMessages(), log);
        // Only a name: nothing is created, and a missing folder is not checked.
        QVERIFY(!QFileInfo::exists(base + expectedName));
    }

    void shortPathLeavesPathsWithoutBlanks_data()
    {
        QTest::addColumn<QString>("path");
        // Paths without blanks come back unchanged, whether they exist or not; a missing path with
        // a blank is left unchanged too.
        QTest::newRow("existing") << QStringLiteral("/usr/bin/gs");
        QTest::newRow("missing") << QStringLiteral("/no/such/file.ps");
        QTest::newRow("missing with blank") << QStringLiteral("/no such/file.ps");
    }
    void shortPathLeavesPathsWithoutBlanks()
    {
        QFETCH(QString, path);
        QCOMPARE(ShortPath(path), path);
    }

    void shortPathOfAFileInAFolderWithBlanks()
    {
        const QString folder = Dir(QStringLiteral("my documents"));
        const QString file = folder + QStringLiteral("report.ps");
        QVERIFY(WriteFile(file, "content"));
        const QString alias = ShortPath(file);
        QVERIFY(!alias.contains(' '));
        QVERIFY(alias.endsWith(QLatin1String("/report.ps")));
        QCOMPARE(QFileInfo(alias).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        // The aliases' folder is a new one, the user's alone.
        const QFileInfo aliasFolder(QFileInfo(QFileInfo(alias).path()).path());
        QVERIFY(!aliasFolder.isSymLink());
        QCOMPARE(aliasFolder.permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner | QFileDevice::ReadUser
                                                         | QFileDevice::WriteUser | QFileDevice::ExeUser);

        // Renaming and new files through the alias act on the real folder.
        QVERIFY(QFile::rename(alias, alias + QStringLiteral(".old")));
        // Renaming through the alias renamed the real file.
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".old")));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(WriteFile(alias, "new"));
        QCOMPARE(ReadFile(file), QByteArray("new"));
    }

    void shortPathOfNamesWithBlanks_data()
    {
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void shortPathOfNamesWithBlanks()
    {
        QFETCH(bool, isFolder);
        // For the folder case the trailing slash is chopped, so the alias stands for the folder
        // itself.
        const QString path = isFolder ? Dir(QStringLiteral("out put")).chopped(1)
                                      : Dir(QStringLiteral("in")) + QStringLiteral("my report.ps");
        if (!isFolder)
            QVERIFY(WriteFile(path, "content"));
        const QString alias = ShortPath(path);
        QVERIFY(!alias.contains(' '));
        QVERIFY(alias != path);
        QCOMPARE(QFileInfo(alias).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        if (isFolder) {
            // A file written below the folder alias lands in the real folder.
            QVERIFY(WriteFile(alias + QStringLiteral("/x.pdf"), "pdf"));
            QVERIFY(QFileInfo::exists(path + QStringLiteral("/x.pdf")));
        } else {
            QVERIFY(alias.endsWith(QLatin1String(".ps")));
            QCOMPARE(ReadFile(alias), QByteArray("content"));
        }
    }

    void releaseRemovesOnlyTheAliases()
    {
        const QString folder = Dir(QStringLiteral("keep me"));
        const QString inner = Dir(QStringLiteral("keep me/sub dir"));
        const QString file = folder + QStringLiteral("a.ps");
        const QString spaced = folder + QStringLiteral("b c.ps");
        QVERIFY(WriteFile(file, "a"));
        QVERIFY(WriteFile(spaced, "b"));
        QVERIFY(WriteFile(inner + QStringLiteral("d.ps"), "d"));
        // Aliases of two files, a folder and a folder inside it, all made before any release.
        const QStringList aliases{ShortPath(file), ShortPath(spaced), ShortPath(folder.chopped(1)),
                                  ShortPath(inner.chopped(1))};
        for (const QString& a : aliases) {
            QVERIFY(!a.contains(' '));
            QVERIFY(QFileInfo::exists(a));
        }

        ReleaseShortPaths();
        for (const QString& a : aliases) {
            // Neither a link nor anything else remains at each alias path.
            QVERIFY2(!QFileInfo(a).isSymLink(), qPrintable(a));
            QVERIFY2(!QFileInfo::exists(a), qPrintable(a));
        }
        QCOMPARE(ReadFile(file), QByteArray("a"));
        QCOMPARE(ReadFile(spaced), QByteArray("b"));
        QCOMPARE(ReadFile(inner + QStringLiteral("d.ps")), QByteArray("d"));
        // The real files and folders behind the aliases survive the release.
        QVERIFY(QFileInfo(folder).isDir());

        // A later run makes new aliases.
        const QString again = ShortPath(spaced);
        // A released alias can be followed by a new one for the same file.
        QVERIFY(!again.contains(' '));
        QCOMPARE(ReadFile(again), QByteArray("b"));
    }

    void releaseKeepsWhatIsNotAnAlias()
    {
        const QString file = Dir(QStringLiteral("x y")) + QStringLiteral("f.ps");
        QVERIFY(WriteFile(file, "f"));
        const QString alias = ShortPath(file);
        // Something that is not ours lies next to the aliases.
        const QString aliasFolder = QFileInfo(QFileInfo(alias).path()).path() + '/';
        const QString stranger = aliasFolder + QStringLiteral("stranger.txt");
        QVERIFY(WriteFile(stranger, "s"));
        ReleaseShortPaths();
        // A file in the aliases' folder that is not an alias survives the release.
        QCOMPARE(ReadFile(stranger), QByteArray("s"));
        QCOMPARE(ReadFile(file), QByteArray("f"));
        QFile::remove(stranger);
    }

    // A blank in XDG_DATA_HOME must not reach the aliases; ClearDataFolderCache makes the changed
    // variable be read again, and the variable is restored before any check so a failing check
    // cannot leave it changed.
    void aliasesAvoidADataFolderWithBlanks()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QString spacedHome = Dir(QStringLiteral("data home"));
        qputenv("XDG_DATA_HOME", spacedHome.toLocal8Bit());
        ClearDataFolderCache();
        const QString file = Dir(QStringLiteral("p q")) + QStringLiteral("r s.ps");
        QVERIFY(WriteFile(file, "rs"));
        const QString alias = ShortPath(file);
        ReleaseShortPaths();
        // After a release, a new alias in the same spaced data folder still reaches the file.
        const QString alias2 = ShortPath(Dir(QStringLiteral("p q")) + QStringLiteral("r s.ps"));
        const QString content = QString::fromLatin1(ReadFile(alias2));
        ReleaseShortPaths();
        qputenv("XDG_DATA_HOME", saved);
        ClearDataFolderCache();
        QVERIFY2(!alias.contains(' '), qPrintable(alias));
        QVERIFY2(!alias2.contains(' '), qPrintable(alias2));
        QCOMPARE(content, QStringLiteral("rs"));
        QCOMPARE(ReadFile(file), QByteArray("rs"));
    }
};

KALVINORA_TEST_MAIN(TestWorkPaths)
#include "TestWorkPaths.moc"
