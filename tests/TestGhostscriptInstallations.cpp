/*
 * Checks how Ghostscript installations are found, parsed, ordered and chosen. Most tests fill a
 * MemoryRegistry with version keys under the per-type branches. Each key's GS_DLL value names a
 * library path whose folder holds a small shell script as the console program. The test installs
 * that registry with Registry::SetCurrent and then builds a TGhostscriptPool, which reads whatever
 * registry is current when it is constructed. The version-cache tests instead build a
 * SystemRegistry from a script placed first on PATH that logs each start, so the number of starts
 * shows whether a cached answer was used. The last two tests use the system's own view, and
 * cleanup puts an empty MemoryRegistry back after every test so no registry carries over.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "ghostscript/UGhostscript.h"
#include "platform/Registry.h"
#include "platform/SystemRegistry.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// All keys the tests write go under this root, and the scans find them there.
const RegistryRoot HKLM = RegistryRoot::LocalMachine;

// Gives the branch for a type name, e.g. "GPL" gives SOFTWARE\GPL Ghostscript. Each version is a
// subkey below it, named by the version text, with a GS_DLL value naming the library.
QString BranchKey(const QString& type) { return QStringLiteral("SOFTWARE\\%1 Ghostscript").arg(type); }

// A folder holding an executable console program, as an installation has.
QString MakeInstallation(const QTemporaryDir& root, const QString& name)
{
    // The returned folder ends with a slash, so callers append "libgs.so" directly. It then
    // compares equal to the pool's BinDir, which keeps that trailing slash, as the scan test's
    // last check shows.
    const QString dir = root.path() + '/' + name + QStringLiteral("/bin/");
    QDir().mkpath(dir);
    // The script does nothing but exit with 0. The scan only needs a file called gs beside the
    // library. An entry whose folder lacks it is dropped, as the "nothing" entry of the scan test
    // shows.
    TestFiles::WriteProgram(dir + QStringLiteral("gs"), "#!/bin/sh\nexit 0\n");
    return dir;
}

// A Ghostscript console program that answers from the file "version" next
// to it and counts its starts, one line each, in the file "starts".
void WriteCountingGhostscript(const QString& folder, const QByteArray& extraLine = QByteArray())
{
    // Each start appends a line to "starts" before it answers. A version query therefore shows up
    // as two lines: one for --version and one for --help. The --help answer carries the type name
    // AFPL and the same version text. extraLine lands after the case block, so it changes the
    // file's size without changing any answer.
    QVERIFY(TestFiles::WriteProgram(folder + QStringLiteral("/gs"),
                                    "#!/bin/sh\n"
                                    "here=$(dirname \"$0\")\n"
                                    "echo started >> \"$here/starts\"\n"
                                    "case \"$1\" in\n"
                                    "--version) cat \"$here/version\" ;;\n"
                                    "--help) echo \"AFPL Ghostscript $(cat \"$here/version\") (2001-01-01)\" ;;\n"
                                    "esac\n"
                                        + extraLine));
}

// One line per start, so the newline count is the number of starts so far.
int Starts(const QString& folder) { return int(TestFiles::ReadFile(folder + QStringLiteral("/starts")).count('\n')); }

// Renders each entry as "type major.minor" in pool order, with the minor as a plain number. So
// 9.00 reads "GPL 9.0" and 7.04 reads "GNU 7.4".
QStringList Describe(const TGhostscriptPool& pool)
{
    QStringList out;
    for (int i = 0; i < pool.Count(); ++i)
        out << QStringLiteral("%1 %2.%3")
                   .arg(TGhostscript::TypeName(pool.Item(i)->GsType))
                   .arg(pool.Item(i)->Major)
                   .arg(pool.Item(i)->Minor);
    return out;
}

}  // namespace

// m_root lasts as long as the test object, so folders made by one test stay for the next.
// RegistryWith names its folders after the version, so a version that comes up again reuses the
// same folder.
class TestGhostscriptInstallations : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // One GPL installation per version, each in a folder of its own.
    std::shared_ptr<MemoryRegistry> RegistryWith(const QStringList& versions)
    {
        auto reg = std::make_shared<MemoryRegistry>();
        for (const QString& v : versions) {
            const QString dir = MakeInstallation(m_root, QStringLiteral("gs") + v);
            // The value names the library, e.g. <root>/gs8.54/bin/libgs.so. The pool derives the
            // folder and the console program from it.
            reg->SetString(HKLM, BranchKey(QStringLiteral("GPL")) + '\\' + v, QStringLiteral("GS_DLL"),
                           dir + QStringLiteral("libgs.so"));
        }
        return reg;
    }

private slots:
    // Runs after every test function, so a registry set by one test never reaches the next.
    void cleanup() { Registry::SetCurrent(std::make_shared<MemoryRegistry>()); }

    // The digits after the dot are read as a number. "8.5" gives minor 5 and is shown as 8.05,
    // "7.04" gives 4, and a bare "9" gives 0, shown as 9.00. The display always has two minor
    // digits.
    void versionFromKeyName_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("display");
        QTest::newRow("two parts") << "8.54" << 8 << 54 << "8.54";
        QTest::newRow("major only") << "9" << 9 << 0 << "9.00";
        QTest::newRow("leading zero minor") << "7.04" << 7 << 4 << "7.04";
        QTest::newRow("one-digit minor") << "8.5" << 8 << 5 << "8.05";
        QTest::newRow("current") << "10.00" << 10 << 0 << "10.00";
    }
    void versionFromKeyName()
    {
        QFETCH(QString, version);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, display);
        // Type 2 is GPL (see typeNames). DisplayName is the type name, "Ghostscript", the version
        // with two minor digits, three blanks, and the folder with its trailing slash.
        const TGhostscript gs(QStringLiteral("/opt/gs/bin/libgs.so"), 2, version);
        QCOMPARE(int(gs.Major), major);
        QCOMPARE(int(gs.Minor), minor);
        QCOMPARE(gs.DisplayName(), QStringLiteral("GPL Ghostscript %1   /opt/gs/bin/").arg(display));
    }

    void folderKeepsItsLetterCase()
    {
        // BinDir is the library path cut after its last slash, with capitals and blanks exactly as
        // given. ExePath appends gs to it.
        const TGhostscript gs(QStringLiteral("/Opt/GS Neu/bin/libgs.so"), 1, QStringLiteral("8.54"));
        QCOMPARE(gs.BinDir, QStringLiteral("/Opt/GS Neu/bin/"));
        QCOMPARE(gs.ExePath(), QStringLiteral("/Opt/GS Neu/bin/gs"));
        QCOMPARE(gs.DisplayName(), QStringLiteral("GNU Ghostscript 8.54   /Opt/GS Neu/bin/"));
    }

    void typeNames()
    {
        QCOMPARE(TGhostscript::TypeName(0), QStringLiteral("AFPL"));
        QCOMPARE(TGhostscript::TypeName(1), QStringLiteral("GNU"));
        QCOMPARE(TGhostscript::TypeName(2), QStringLiteral("GPL"));
        // Types run from 0 to 2. Any other number throws instead of giving a name.
        QVERIFY_THROWS_EXCEPTION(std::exception, TGhostscript::TypeName(3));
    }

    // required packs a version as major*100+minor, so 815 means 8.15. The rows compare by major
    // first, so 10.00 counts as newer than 8.15 even though "10" sorts before "8" as text. An
    // equal version is not older.
    void isOlderThan_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("required");
        QTest::addColumn<bool>("older");
        QTest::newRow("8.14 < 8.15") << "8.14" << 815 << true;
        QTest::newRow("7.04 < 8.15") << "7.04" << 815 << true;
        QTest::newRow("8.15 = 8.15") << "8.15" << 815 << false;
        QTest::newRow("9.0 > 8.15") << "9" << 815 << false;
        QTest::newRow("8.13 < 8.14") << "8.13" << 814 << true;
        QTest::newRow("8.14 = 8.14") << "8.14" << 814 << false;
        QTest::newRow("10.00 > 8.15") << "10.00" << 815 << false;
    }
    void isOlderThan()
    {
        QFETCH(QString, version);
        QFETCH(int, required);
        QFETCH(bool, older);
        const TGhostscript gs(QStringLiteral("/x/libgs.so"), 2, version);
        // For 815 this asks IsOlderThan(8, 15): 815 / 100 = 8 and 815 % 100 = 15.
        QCOMPARE(gs.IsOlderThan(required / 100, required % 100), older);
    }

    // Of the sixteen keys written here, only five become entries. The rest have a value of the
    // wrong type, no value, a folder without gs, or a name that is not a version. The seven odd
    // names all point at the good folder, so only their names keep them out. Among them, "300" and
    // "8.256" look numeric but are dropped too, since the count stays at five.
    void scanKeepsUsableEntriesInVersionOrder()
    {
        auto reg = std::make_shared<MemoryRegistry>();
        const QString good = MakeInstallation(m_root, QStringLiteral("good"));
        const QString other = MakeInstallation(m_root, QStringLiteral("other"));
        const QString gpl = BranchKey(QStringLiteral("GPL"));
        reg->SetString(HKLM, gpl + QStringLiteral("\\8.54"), QStringLiteral("GS_DLL"),
                       good + QStringLiteral("libgs.so"));
        // Wrong value types do not count.
        reg->SetInteger(HKLM, gpl + QStringLiteral("\\8.60"), QStringLiteral("GS_DLL"), 1);
        reg->SetBinary(HKLM, gpl + QStringLiteral("\\8.61"), QStringLiteral("GS_DLL"), QByteArray("/x/libgs.so"));
        // No value at all.
        reg->AddKey(HKLM, gpl + QStringLiteral("\\8.62"));
        // A folder without the console program.
        reg->SetString(HKLM, gpl + QStringLiteral("\\8.63"), QStringLiteral("GS_DLL"),
                       m_root.path() + QStringLiteral("/nothing/libgs.so"));
        // Names that are not versions must not stop the scan.
        for (const QString& name :
             {QStringLiteral("abc"), QStringLiteral("8.x"), QStringLiteral("300"), QStringLiteral("8.256"),
              QStringLiteral("1.2.3"), QStringLiteral("-1"), QStringLiteral(".5")})
            reg->SetString(HKLM, gpl + '\\' + name, QStringLiteral("GS_DLL"), good + QStringLiteral("libgs.so"));
        // A major version alone, and one version under two branches.
        reg->SetString(HKLM, gpl + QStringLiteral("\\9"), QStringLiteral("GS_DLL"), other + QStringLiteral("libgs.so"));
        // GNU 7.04 and the bare 9 share the folder "other"; one folder may stand behind several
        // entries, and each of them is still listed.
        reg->SetString(HKLM, BranchKey(QStringLiteral("GNU")) + QStringLiteral("\\7.04"), QStringLiteral("GS_DLL"),
                       other + QStringLiteral("libgs.so"));
        // Version 8.14 appears under AFPL here and under GPL below. Both are listed, one entry per
        // branch, so equal versions are not merged.
        reg->SetString(HKLM, BranchKey(QStringLiteral("AFPL")) + QStringLiteral("\\8.14"), QStringLiteral("GS_DLL"),
                       good + QStringLiteral("libgs.so"));
        reg->SetString(HKLM, gpl + QStringLiteral("\\8.14"), QStringLiteral("GS_DLL"),
                       other + QStringLiteral("libgs.so"));
        // The pool reads the registry that is current when it is built, so this call has to come
        // before the pool is constructed.
        Registry::SetCurrent(reg);

        const TGhostscriptPool pool;
        QStringList found = Describe(pool);
        // Equal versions keep no particular order among themselves.
        QCOMPARE(found.size(), 5);
        // Entries come out in version order across all branches: 7.04, then the two 8.14 entries,
        // then 8.54, then 9.
        QCOMPARE(found[0], QStringLiteral("GNU 7.4"));
        QCOMPARE(QSet<QString>(found.begin() + 1, found.begin() + 3),
                 (QSet<QString>{QStringLiteral("AFPL 8.14"), QStringLiteral("GPL 8.14")}));
        QCOMPARE(found[3], QStringLiteral("GPL 8.54"));
        QCOMPARE(found[4], QStringLiteral("GPL 9.0"));
        // Item 4 is the bare 9: its display shows the minor as 00 and names the folder "other",
        // slash included.
        QCOMPARE(pool.Item(4)->DisplayName(), QStringLiteral("GPL Ghostscript 9.00   ") + other);
        QCOMPARE(pool.Item(3)->BinDir, good);
    }

    void emptyOrMissingBranchesGiveAnEmptyList()
    {
        auto reg = std::make_shared<MemoryRegistry>();
        // The GPL branch exists but has no subkeys, and the other branches are missing entirely.
        // Neither case throws, and every lookup answers null.
        reg->AddKey(HKLM, BranchKey(QStringLiteral("GPL")));
        Registry::SetCurrent(reg);
        const TGhostscriptPool pool;
        QCOMPARE(pool.Count(), 0);
        QVERIFY(pool.DefaultInstallation() == nullptr);
        QVERIFY(pool.FindVersion(8, 54) == nullptr);
    }

    // The rows show which version is chosen. 8.50 wins over both 8.60 and 8.14, 8.14 wins over
    // 8.54, and 7.04 wins over 9. Without such a version, as with 8.15 and 8.54, the highest wins.
    // An empty registry gives no choice at all.
    void defaultChoice_data()
    {
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("8.14 before newer 8.54") << QStringList{"8.54", "8.14"} << "8.14";
        QTest::newRow("else the highest") << QStringList{"8.15", "8.54"} << "8.54";
        QTest::newRow("8.50 before 8.60") << QStringList{"8.60", "8.50"} << "8.50";
        QTest::newRow("8.50 before 8.14") << QStringList{"8.14", "8.50"} << "8.50";
        QTest::newRow("7.04 before 9") << QStringList{"9", "7.04"} << "7.4";
        QTest::newRow("only one") << QStringList{"10.00"} << "10.0";
        QTest::newRow("none") << QStringList{} << "";
    }
    void defaultChoice()
    {
        QFETCH(QStringList, versions);
        QFETCH(QString, chosen);
        Registry::SetCurrent(RegistryWith(versions));
        const TGhostscriptPool pool;
        const TGhostscript* gs = pool.DefaultInstallation();
        // Formats the choice the way Describe does, so 7.04 appears as "7.4" and 10.00 as "10.0".
        // A null choice gives the empty text of the "none" row.
        QCOMPARE(gs ? QStringLiteral("%1.%2").arg(gs->Major).arg(gs->Minor) : QString(), chosen);
    }

    void findByPath()
    {
        Registry::SetCurrent(RegistryWith({QStringLiteral("8.14"), QStringLiteral("8.54")}));
        const TGhostscriptPool pool;
        const TGhostscript* gs854 = pool.FindVersion(8, 54);
        QVERIFY(gs854);
        QCOMPARE(pool.FindByPath(gs854->ExePath()), gs854);
        // Stored paths from older settings may differ in letter case.
        QCOMPARE(pool.FindByPath(gs854->ExePath().toUpper()), gs854);
        // Only the folder counts, and a missing delimiter is no obstacle.
        QCOMPARE(pool.FindByPath(gs854->BinDir + QStringLiteral("gswin32c.exe")), gs854);
        // An empty path matches no installation.
        QVERIFY(pool.FindByPath(QString()) == nullptr);
        // A removed installation falls back to the default choice.
        const QString removed = m_root.path() + QStringLiteral("/removed/bin/gs");
        // A folder that no entry has gives null. A caller then falls back to DefaultInstallation,
        // which for 8.14 and 8.54 is 8.14.
        QVERIFY(pool.FindByPath(removed) == nullptr);
        QCOMPARE(pool.DefaultInstallation(), pool.FindVersion(8, 14));
        // IndexOf gives the position in version order: 8.14 at 0, 8.54 at 1.
        QCOMPARE(pool.IndexOf(gs854), 1);
    }

    // The version of each Ghostscript program is kept between program starts
    // under the program's path, size and modification time. A program whose
    // size or time changed is asked again; a cache that cannot be read is
    // asked around, never trusted.
    void versionCache_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("askedAgain");
        QTest::addColumn<bool>("newVersionSeen");
        // Only this row may use the cached answer. In every other row the second build asks the
        // program again, and so sees the new version written into "version".
        QTest::newRow("nothing changed") << "none" << false << false;
        QTest::newRow("program updated, same size") << "time" << true << true;
        QTest::newRow("program replaced, same time") << "size" << true << true;
        // Each row changes one thing. "corrupt" cuts the cache file in half, "format" changes its
        // format number, "otherPath" swaps the program's path stored in it, and "unreadable" puts
        // a folder where the file was.
        QTest::newRow("cache corrupt") << "corrupt" << true << true;
        QTest::newRow("cache of another format") << "format" << true << true;
        QTest::newRow("cache names another program") << "otherPath" << true << true;
        QTest::newRow("cache unreadable") << "unreadable" << true << true;
    }
    void versionCache()
    {
        QFETCH(QString, change);
        QFETCH(bool, askedAgain);
        QFETCH(bool, newVersionSeen);
        // A fresh folder per row, so each row starts with no cache file and no recorded starts.
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(folder));
        WriteCountingGhostscript(folder);
        // The answer has three parts, but the key uses only major and minor: 71.30.0 becomes the
        // key 71.30.
        QVERIFY(TestFiles::WriteFile(folder + QStringLiteral("/version"), "71.30.0\n"));
        const QString program = folder + QStringLiteral("/gs");
        const QString cacheFile = root.filePath(QStringLiteral("ghostscript-versions.json"));
        const QByteArray path = qgetenv("PATH");
        // The folder goes first on PATH, so SystemRegistry finds this script as gs. The guard puts
        // PATH back however the test function ends, failed checks included.
        qputenv("PATH", QFile::encodeName(folder) + ':' + path);
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
        // True when a registry built from the system holds an AFPL key of that version whose
        // GS_DLL names libgs.so in the script's folder. The type AFPL comes from the script's
        // --help answer.
        const auto dll = [&folder](const std::shared_ptr<MemoryRegistry>& registry, const QString& version) {
            return registry->ReadString(HKLM, BranchKey(QStringLiteral("AFPL")) + '\\' + version,
                                        QStringLiteral("GS_DLL"))
                   == folder + QStringLiteral("/libgs.so");
        };

        // The first start asks the program (version and product line).
        QVERIFY(dll(SystemRegistry::Build(cacheFile), QStringLiteral("71.30")));
        // The first build asked the program once, which cost two starts: --version and --help.
        QCOMPARE(Starts(folder), 2);
        // The first build also wrote the cache file the later builds read.
        QVERIFY(QFileInfo(cacheFile).isFile());

        // The answer of a program changes only with the program itself; the
        // changed answer shows whether the cached one was used.
        QVERIFY(TestFiles::WriteFile(folder + QStringLiteral("/version"), "72.40.1\n"));
        QFile gs(program);
        // Taken before any change, so the "size" row can put the old time back after rewriting the
        // script.
        const QDateTime modified = QFileInfo(program).lastModified();
        if (change == QLatin1String("time")) {
            QVERIFY(gs.open(QIODevice::ReadWrite));
            // One hour earlier. The file keeps its size, so only the time differs from the cached
            // entry.
            QVERIFY(gs.setFileTime(modified.addSecs(-3600), QFileDevice::FileModificationTime));
            gs.close();
        } else if (change == QLatin1String("size")) {
            // The extra comment line changes the file's size. Setting the old time back afterwards
            // leaves size as the only difference.
            WriteCountingGhostscript(folder, "# another build\n");
            QVERIFY(gs.open(QIODevice::ReadWrite));
            QVERIFY(gs.setFileTime(modified, QFileDevice::FileModificationTime));
            gs.close();
        } else if (change == QLatin1String("corrupt")) {
            QByteArray cache = TestFiles::ReadFile(cacheFile);
            // Half the file is dropped, so it can no longer be read as a whole.
            cache.chop(cache.size() / 2);
            QVERIFY(TestFiles::WriteFile(cacheFile, cache));
        } else if (change == QLatin1String("format")) {
            // Relies on the cache holding a "format": 1 entry. Format 7 is one the reader does not
            // accept, so the file is asked around.
            QVERIFY(TestFiles::WriteFile(cacheFile,
                                         TestFiles::ReadFile(cacheFile).replace("\"format\": 1", "\"format\": 7")));
        } else if (change == QLatin1String("otherPath")) {
            // The cached entry now names a program at another path, so it cannot answer for this
            // one.
            QVERIFY(TestFiles::WriteFile(
                cacheFile, TestFiles::ReadFile(cacheFile).replace(QFile::encodeName(program), "/elsewhere/gs")));
        } else if (change == QLatin1String("unreadable")) {
            // Removing the file and making a folder of that name leaves a cache that can be
            // neither read nor written.
            QVERIFY(QFile::remove(cacheFile));
            QVERIFY(QDir().mkpath(cacheFile));
        }
        // Confirms the change took effect as meant: only the "time" row moved the modification
        // time.
        QCOMPARE(QFileInfo(program).lastModified(),
                 change == QLatin1String("time") ? modified.addSecs(-3600) : modified);

        const auto second = SystemRegistry::Build(cacheFile);
        // Each query costs two starts. So 2 means the cache answered and 4 means the program was
        // asked a second time.
        const int startsSoFar = askedAgain ? 4 : 2;
        QCOMPARE(Starts(folder), startsSoFar);
        // Both directions are checked: the expected version is listed and the other one is not.
        QVERIFY(dll(second, newVersionSeen ? QStringLiteral("72.40") : QStringLiteral("71.30")));
        QVERIFY(!dll(second, newVersionSeen ? QStringLiteral("71.30") : QStringLiteral("72.40")));

        // What was asked again is kept for the next start, where the cache
        // file can be written.
        const auto third = SystemRegistry::Build(cacheFile);
        // Only the unreadable row asks a third time, since no cache could be written after the
        // second build. Every other row wrote the new answer then and reuses it now.
        QCOMPARE(Starts(folder), change == QLatin1String("unreadable") ? startsSoFar + 2 : startsSoFar);
        QVERIFY(dll(third, newVersionSeen ? QStringLiteral("72.40") : QStringLiteral("71.30")));
    }

    // Without a cache file every program is asked at every start.
    void noCacheFileAsksEveryTime()
    {
        QTemporaryDir root;
        const QString folder = root.path();
        WriteCountingGhostscript(folder);
        QVERIFY(TestFiles::WriteFile(folder + QStringLiteral("/version"), "71.30.0\n"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(folder) + ':' + path);
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
        // An empty cache path switches caching off: two builds, two queries, four starts.
        SystemRegistry::Build(QString());
        SystemRegistry::Build(QString());
        QCOMPARE(Starts(folder), 4);
    }

    void realRegistryFindsTheInstalledGhostscript()
    {
        if (!QFileInfo(QStringLiteral("/usr/bin/gs")).isExecutable())
            QSKIP("no Ghostscript in /usr/bin");
        QProcess p;
        // The first two numbers of gs --version are the major and minor the pool must report; e.g.
        // "10.00.0" gives 10 and 0.
        p.start(QStringLiteral("/usr/bin/gs"), {QStringLiteral("--version")});
        QVERIFY(p.waitForFinished(10000));
        const auto m = QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)")).match(QString::fromLatin1(p.readAll()));
        QVERIFY(m.hasMatch());

        Registry::SetCurrent(nullptr);  // the system's own view
        const TGhostscriptPool pool;
        // The system view must list /usr/bin/gs itself, as a GPL entry with exactly that version.
        const TGhostscript* gs = pool.FindByPath(QStringLiteral("/usr/bin/gs"));
        QVERIFY(gs);
        QCOMPARE(gs->ExePath(), QStringLiteral("/usr/bin/gs"));
        QCOMPARE(int(gs->GsType), 2);
        QCOMPARE(int(gs->Major), m.captured(1).toInt());
        QCOMPARE(int(gs->Minor), m.captured(2).toInt());
        QCOMPARE(gs->DisplayName(),
                 QStringLiteral("GPL Ghostscript %1.%2   /usr/bin/").arg(m.captured(1), m.captured(2)));
        QVERIFY(gs->ExeExists());
        // Listed once, although /bin may lead to the same program.
        int copies = 0;
        // Compares resolved paths, so an entry found through a linked folder counts as the same
        // program.
        for (int i = 0; i < pool.Count(); ++i)
            copies +=
                QFileInfo(pool.Item(i)->ExePath()).canonicalFilePath() == QFileInfo(gs->ExePath()).canonicalFilePath();
        QCOMPARE(copies, 1);
    }

    void realRegistryNamesTheOfficeAsWordTwelve()
    {
        // Whether the office suite is installed at that path decides which answer the system view
        // must give.
        const bool office = QFileInfo(QStringLiteral("/usr/lib/libreoffice/program/soffice")).isExecutable();
        Registry::SetCurrent(nullptr);
        const Registry& reg = Registry::Current();
        // When installed, the CurVer key under ClassesRoot reads as the expected name. When it is
        // not, the key must not exist at all.
        if (office)
            QCOMPARE(reg.ReadString(RegistryRoot::ClassesRoot, QStringLiteral("Word.Application\\CurVer"), QString()),
                     QStringLiteral("Word.Application.12"));
        else
            QVERIFY(!reg.KeyExists(RegistryRoot::ClassesRoot, QStringLiteral("Word.Application\\CurVer")));
    }
};

KALVINORA_TEST_MAIN(TestGhostscriptInstallations)
#include "TestGhostscriptInstallations.moc"
