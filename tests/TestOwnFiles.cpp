/*
 * Tests how the program makes, recognises and removes its own files and folders. All slots work in
 * one QTemporaryDir shared by the class, so every test and data row uses names of its own. A made
 * entry is recognised by what it is rather than by its name: after a rename it still counts as the
 * program's own, while anything later put under the old name is refused by IsOwnFile and left in
 * place by the remove calls. Plant and VerifyUntouched work as a pair: the first sets an entry
 * under a name, and the second proves nothing followed it or changed it.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/OwnFiles.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

// The program's own files: made new and private, never through a link, and
// removed only while the name still leads to what was made.
namespace {

using namespace TestFiles;

// lstat reports a link's own mode instead of its target's. Only the permission bits, including
// setuid, setgid and sticky, are kept, and -1 means the path could not be examined.
int ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// QFileInfo::isSymLink also answers true for a link whose target is missing, which the dangling
// cases rely on.
bool IsLink(const QString& path) { return QFileInfo(path).isSymLink(); }

// Sets the umask while it lives.
struct Umask {
    // umask returns the previous mask, and the destructor restores it, so a failing QVERIFY inside
    // the scope still leaves the process mask as it was.
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }
    mode_t saved;
};

}  // namespace

// initTestCase must confirm m_dir before any Path call yields a usable name.
class TestOwnFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Puts what under name: "file" (a file of someone else's), "link"
    // (to a file of the user's), "dangling" (a link that leads nowhere),
    // "folder".
    void Plant(const QString& what, const QString& name)
    {
        const QString path = Path(name);
        if (what == QLatin1String("file")) {
            QVERIFY(WriteFile(path, "user's"));
        } else if (what == QLatin1String("link")) {
            // The target gets a name of its own so that VerifyUntouched can check the user's
            // content even if something wrote through the link.
            QVERIFY(WriteFile(Path(name + "-target"), "user's"));
            QVERIFY(QFile::link(Path(name + "-target"), path));
        } else if (what == QLatin1String("dangling")) {
            // The "-nowhere" name is never created. A create that followed this link would make a
            // file there.
            QVERIFY(QFile::link(Path(name + "-nowhere"), path));
        } else {
            QVERIFY(QDir().mkdir(path));
        }
    }

    // What Plant left is still there, unchanged.
    void VerifyUntouched(const QString& what, const QString& name)
    {
        const QString path = Path(name);
        if (what == QLatin1String("file")) {
            QCOMPARE(ReadFile(path), QByteArray("user's"));
        } else if (what == QLatin1String("link")) {
            QVERIFY(IsLink(path));
            QCOMPARE(ReadFile(Path(name + "-target")), QByteArray("user's"));
        } else if (what == QLatin1String("dangling")) {
            QVERIFY(IsLink(path));
            // If anything had been created through the dangling link, the "-nowhere" name would
            // exist now.
            QVERIFY(!QFileInfo::exists(Path(name + "-nowhere")));
        } else {
            QVERIFY(QFileInfo(path).isDir());
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void madeFilesAreTheUsersAloneWhateverTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("open umask") << 0;
        // Under 0277 a plain 0600 create would end up 0400. Expecting 0600 in both rows shows the
        // umask does not decide the mode.
        QTest::newRow("strict umask") << 0277;
    }
    void madeFilesAreTheUsersAloneWhateverTheUmask()
    {
        QFETCH(int, mask);
        const QString file = Path(QStringLiteral("own-%1").arg(mask));
        const QString folderParent = Path(QStringLiteral("parent-%1").arg(mask));
        QVERIFY(QDir().mkdir(folderParent));
        QString folder;
        {
            // mask & 0777 keeps the value a valid umask. The scope closes before the checks, so
            // only the two creations run under the test mask.
            const Umask umask(mode_t(mask & 0777));
            QVERIFY(CreateOwnFile(file));
            folder = CreateOwnTempFolder(folderParent, QStringLiteral("gs-"));
        }
        QCOMPARE(ModeOf(file), 0600);
        QVERIFY(!folder.isEmpty());
        QVERIFY2(QFileInfo(folder).fileName().startsWith(QLatin1String("gs-")), qPrintable(folder));
        // The folder name is the "gs-" prefix followed by six generated characters.
        QCOMPARE(QFileInfo(folder).fileName().size(), 3 + 6);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(IsOwnFile(file));
        // Folders made by CreateOwnTempFolder are recognised as well as files.
        QVERIFY(IsOwnFile(folder));
        QVERIFY(RemoveOwnFile(file));
        QVERIFY(RemoveOwnFolder(folder));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void aTakenNameIsNeverOpened_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("link to a file") << QStringLiteral("link");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void aTakenNameIsNeverOpened()
    {
        QFETCH(QString, what);
        const QString name = QStringLiteral("taken-") + what;
        Plant(what, name);
        QString error;
        QVERIFY(!CreateOwnFile(Path(name), &error));
        // The reason is the system's EEXIST text for every planted kind, the dangling link
        // included, so any existing entry makes the create fail instead of being opened.
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EEXIST)));
        QVERIFY(!IsOwnFile(Path(name)));
        // The planted entry was not made by the program, so it is neither recognised nor removed.
        QVERIFY(!RemoveOwnFile(Path(name)));
        VerifyUntouched(what, name);

        // The next free name is taken instead.
        const QString made = CreateOwnFileFreeName(Path(name), QString(), &error);
        // With an empty suffix, "~1" is appended to the whole taken name.
        QCOMPARE(made, Path(name) + QStringLiteral("~1"));
        VerifyUntouched(what, name);
        QVERIFY(IsOwnFile(made));
        QVERIFY(RemoveOwnFile(made));
    }

    // A place where nothing can be made gives no name and says why.
    void aPlaceThatRefusesGivesTheReason()
    {
        const QString notAFolder = Path(QStringLiteral("not-a-folder"));
        QVERIFY(WriteFile(notAFolder, "user's"));
        // The parent is a regular file, so each way of creating fails with the same ENOTDIR text.
        const QString reason = QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QString error;
        QVERIFY(!CreateOwnFile(notAFolder + QStringLiteral("/x.ps"), &error));
        QCOMPARE(error, reason);
        error.clear();
        // On failure the call gives an empty name and fills error.
        QCOMPARE(CreateOwnFileFreeName(notAFolder + QStringLiteral("/x"), QStringLiteral(".ps"), &error), QString());
        QCOMPARE(error, reason);
        error.clear();
        QCOMPARE(CreateOwnTempFolder(notAFolder, QStringLiteral("gs-"), &error), QString());
        QCOMPARE(error, reason);
        QCOMPARE(ReadFile(notAFolder), QByteArray("user's"));
    }

    // Whatever came to stand under an own file's name stays; the own file
    // itself is never reached through a link.
    void removingActsOnlyOnWhatWasMade_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::newRow("file put in its place") << QStringLiteral("file");
        QTest::newRow("link to the own file") << QStringLiteral("link");
    }
    void removingActsOnlyOnWhatWasMade()
    {
        QFETCH(QString, replacement);
        const QString name = Path(QStringLiteral("replaced-") + replacement);
        const QString moved = name + QStringLiteral("-moved");
        QVERIFY(CreateOwnFile(name));
        // The made file keeps its identity under the new name. The old name then gets either a
        // stranger's file or a link back to the made file.
        QVERIFY(QFile::rename(name, moved));
        if (replacement == QLatin1String("file"))
            QVERIFY(WriteFile(name, "user's"));
        else
            QVERIFY(QFile::link(moved, name));
        // Even a link that leads to the own file is refused, because the name itself is the link
        // and not the entry that was made.
        QVERIFY(!IsOwnFile(name));
        QVERIFY(!RemoveOwnFile(name));
        // Whichever replacement was put in place must still be there.
        QVERIFY(QFileInfo::exists(name) || IsLink(name));
        QVERIFY(QFileInfo::exists(moved));
        // Under its new name it is still the file that was made.
        QVERIFY(IsOwnFile(moved));
        QVERIFY(RemoveOwnFile(moved));
        // Once the entry is gone, a second remove reports failure.
        QVERIFY(!RemoveOwnFile(moved));
        if (replacement == QLatin1String("file"))
            QCOMPARE(ReadFile(name), QByteArray("user's"));
    }

    void removingAFolderNeverFollowsALink()
    {
        const QString outside = Path(QStringLiteral("outside"));
        QVERIFY(QDir().mkdir(outside));
        QVERIFY(WriteFile(outside + QStringLiteral("/keep.txt"), "user's"));

        const QString folder = CreateOwnTempFolder(m_dir.path(), QStringLiteral("job-"));
        QVERIFY(!folder.isEmpty());
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/a/b")));
        QVERIFY(WriteFile(folder + QStringLiteral("/a/b/out.pdf"), "pdf"));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/a/to-folder")));
        // One link leads out of a nested folder and one leads out to a file. A recursive remove
        // that followed them would delete keep.txt.
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), folder + QStringLiteral("/to-file")));

        // A link in the folder's place is not followed.
        const QString moved = folder + QStringLiteral("-moved");
        QVERIFY(QFile::rename(folder, moved));
        // The folder's own name is now a link to the real folder. RemoveOwnFolder must refuse it
        // and leave both the link and the contents.
        QVERIFY(QFile::link(moved, folder));
        QVERIFY(!RemoveOwnFolder(folder));
        QVERIFY(IsLink(folder));
        QVERIFY(QFileInfo::exists(moved + QStringLiteral("/a/b/out.pdf")));
        // The test removes its own link so that the real folder can then be removed under its new
        // name.
        QVERIFY(QFile::remove(folder));

        // Nor is a folder of the user's removed, however it is named.
        QVERIFY(!RemoveOwnFolder(outside));

        // Under its new name the folder still counts as made. Its inner links go without their
        // targets, as the keep.txt check below confirms.
        QVERIFY(RemoveOwnFolder(moved));
        QVERIFY(!QFileInfo::exists(moved));
        QCOMPARE(ReadFile(outside + QStringLiteral("/keep.txt")), QByteArray("user's"));
        // Removing the folder a second time fails.
        QVERIFY(!RemoveOwnFolder(moved));
    }

    // What a killed run left under its process's names goes; nothing of a
    // running process, nothing of another kind and nothing a link leads to.
    void leftoversOfEndedProcessesGo()
    {
        const QString folder = Path(QStringLiteral("leftovers"));
        QVERIFY(QDir().mkdir(folder));
        const QString outside = Path(QStringLiteral("leftovers-outside"));
        QVERIFY(QDir().mkdir(outside));
        QVERIFY(WriteFile(outside + QStringLiteral("/keep.txt"), "user's"));

        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        QVERIFY(ended.waitForStarted());
        // The pid is read while "true" runs, and waitForFinished then makes sure that process has
        // ended.
        const QString dead = QString::number(ended.processId());
        QVERIFY(ended.waitForFinished());
        const QString own = QString::number(QCoreApplication::applicationPid());
        const QString running = QStringLiteral("1");  // init answers as long as the machine runs

        // There are three leftovers of the ended pid: a folder tree holding links that lead out, a
        // plain file, and a link to outside. All three must go, and for the links only the links
        // themselves.
        const QString gone1 = QStringLiteral("gs-%1-AbC123").arg(dead);
        QVERIFY(QDir().mkpath(folder + '/' + gone1 + QStringLiteral("/deep")));
        QVERIFY(WriteFile(folder + '/' + gone1 + QStringLiteral("/paramgs.inf"), "-q"));
        QVERIFY(QFile::link(outside, folder + '/' + gone1 + QStringLiteral("/deep/to-folder")));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), folder + '/' + gone1 + QStringLiteral("/to-file")));
        const QString gone2 = QStringLiteral("gs-%1-file").arg(dead);
        QVERIFY(WriteFile(folder + '/' + gone2, "x"));
        const QString gone3 = QStringLiteral("gs-%1-link").arg(dead);
        QVERIFY(QFile::link(outside, folder + '/' + gone3));

        // The kept names probe the name rule: the test's own pid, a running pid, no pid at all, a
        // pid with extra characters, a pid with nothing after it, and another prefix.
        const QStringList kept{QStringLiteral("gs-%1-Own123").arg(own),
                               QStringLiteral("gs-%1-Run123").arg(running),
                               QStringLiteral("gs-AbC123"),
                               QStringLiteral("gs-%1x-AbC123").arg(dead),
                               QStringLiteral("gs-%1").arg(dead),
                               QStringLiteral("cli-%1-AbC123").arg(dead)};
        for (const QString& name : kept)
            QVERIFY(QDir().mkdir(folder + '/' + name));

        platform::RemoveLeftoversOfEndedProcesses(folder, QStringLiteral("gs-"));

        for (const QString& name : {gone1, gone2, gone3})
            QVERIFY2(!QFileInfo::exists(folder + '/' + name) && !IsLink(folder + '/' + name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo(folder + '/' + name).isDir(), qPrintable(name));
        QCOMPARE(ReadFile(outside + QStringLiteral("/keep.txt")), QByteArray("user's"));
        // The prefix for this process is the given prefix followed by the current pid and a dash,
        // the same form the cleanup test names use.
        QVERIFY(platform::ProcessNamePrefix(QStringLiteral("gs-")) == QStringLiteral("gs-%1-").arg(own));
    }

    // A private file is written through the file it was made with, from its
    // first byte on.
    void newFileOpenedForWriting()
    {
        const QString path = Path(QStringLiteral("param.inf"));
        QFile file;
        // CreateNewFile opens the QFile it is handed and reports success, the entry's id, an error
        // text and whether the name was taken.
        const platform::MadeEntry made = platform::CreateNewFile(path, &file);
        QVERIFY2(made.made, qPrintable(made.error));
        QVERIFY(file.isOpen());
        // All nine bytes land unchanged, CR LF included.
        QCOMPARE(file.write("-dSAFER\r\n"), qint64(9));
        file.close();
        QCOMPARE(ReadFile(path), QByteArray("-dSAFER\r\n"));
        QCOMPARE(ModeOf(path), 0600);
        // EntryAt reads what stands under the path now. A matching id shows that the written file
        // is the one that was made.
        QCOMPARE(platform::EntryAt(path).id, made.id);

        Plant(QStringLiteral("dangling"), QStringLiteral("param2.inf"));
        QFile refused;
        // A dangling link counts as a taken name: nameTaken is set and the QFile stays closed.
        const platform::MadeEntry taken = platform::CreateNewFile(Path(QStringLiteral("param2.inf")), &refused);
        QVERIFY(!taken.made);
        QVERIFY(taken.nameTaken);
        QVERIFY(!refused.isOpen());
        VerifyUntouched(QStringLiteral("dangling"), QStringLiteral("param2.inf"));
    }
};

KALVINORA_TEST_MAIN(TestOwnFiles)
#include "TestOwnFiles.moc"
