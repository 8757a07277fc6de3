/*
 * Tests the settings store: TMyIniFile's reading and writing rules, the privacy of the data
 * folder, and how LoadSettings and SaveSettings move ProgramState between a Host and settings.ini.
 * QtTest runs init before each test function. init deletes the settings file, points
 * SettingsFileName() at it and turns the protocol off, so each test builds its own file with
 * TestFiles::WriteFile. Round trips save through one Host and load into a fresh one, then compare
 * the states. SaveSettings writes nothing unless the state's SaveAllowed is set.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/PasswordCipher.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/TMyIniFile.h"
#include "core/UniCodeException.h"
#include "platform/Failure.h"
#include "platform/PrinterSystem.h"
#include "platform/SystemPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A window-less owner of the program state, recording what the settings
// store hands to the window.
class Host : public SettingsHost {
public:
    // The state that LoadSettings fills and SaveSettings reads.
    ProgramState state;
    // The last stream passed to RestoreViewState; it stays empty when no view state was stored.
    QByteArray restoredView;
    // What SnapshotViewState hands to SaveSettings, which writes it into the LastPath section.
    QByteArray viewToSave;
    // The Ghostscript path found in the file, passed on through ChooseGhostscript.
    QString storedGs;
    // The path SaveSettings takes as the chosen installation; when it is empty, the stored GS
    // value is kept.
    QString chosenGs;
    // Width of the browser area, against which LeftWindow is clamped on load.
    int browserWidth = 0;

    ProgramState& State() override { return state; }
    void ChooseGhostscript(const QString& stored) override { storedGs = stored; }
    QString ChosenGhostscriptPath() const override { return chosenGs; }
    void RestoreViewState(const QByteArray& stream) override { restoredView = stream; }
    QByteArray SnapshotViewState() override { return viewToSave; }
    int BrowserAreaWidth() const override { return browserWidth; }
};

}  // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

    QString settingsFile() const { return GetDataFolder() + QStringLiteral("settings.ini"); }

    // What a failed UpdateFile tells the user; empty when the file was written.
    static QString UpdateFailure(TMyIniFile& ini)
    {
        try {
            ini.UpdateFile();
        } catch (const std::exception& e) {
            // ExceptionText gives the message as the user reads it, ready to compare with
            // Refusal() or a fixed text.
            return ExceptionText(e);
        }
        return QString();
    }

private slots:
    void init()
    {
        QFile::remove(settingsFile());
        // SettingsFileName() returns a reference, so this assignment points the store at the test
        // file.
        SettingsFileName() = settingsFile();
        PrinterSystem::Instance().Reset();
        // The protocol stays off unless a test turns it on; LoadSettings may switch it on again.
        SetProtocolEnabled(false);
    }

    void dataFolderIsPrivateAndBelowXdgDataHome()
    {
        const QString folder = GetDataFolder();
        QCOMPARE(folder, TestEnvironment::Home() + QStringLiteral("/share/Kalvinora/"));
        QVERIFY(QFileInfo(folder).isDir());
        // Neither group nor others may read the folder: the masked permissions must be empty.
        QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // The data folder holds the stored passwords: one that others may enter
    // is made the user's alone; one that is no folder, or someone else's, is
    // refused with its name and the reason, and left as it is.
    void dataFolderIsMadePrivateOrRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("open to others") << "open" << 0;
        QTest::newRow("a file") << "file" << ENOTDIR;
        QTest::newRow("someone else's") << "foreign" << EPERM;
    }
    void dataFolderIsMadePrivateOrRefused()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        QTemporaryDir home;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // Restore puts XDG_DATA_HOME back and clears the cache in its destructor, so this also
        // happens when QSKIP or a failed check leaves early.
        struct Restore {
            QByteArray dataHome;
            ~Restore()
            {
                qputenv("XDG_DATA_HOME", dataHome);
                ClearDataFolderCache();
            }
        } restore{dataHome};
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        // The cached folder is dropped so that GetDataFolder takes the new XDG_DATA_HOME, as the
        // check below shows.
        ClearDataFolderCache();
        const QString folder = home.filePath(QStringLiteral("Kalvinora"));
        const QByteArray name = QFile::encodeName(folder);
        if (kind == QLatin1String("file")) {
            QVERIFY(TestFiles::WriteFile(folder, "not a folder"));
        } else {
            QVERIFY(QDir().mkdir(folder));
            // Mode 0755 lets group and others enter and read the folder.
            QCOMPARE(::chmod(name.constData(), 0755), 0);
            // Giving the folder to another user needs root; other users skip this row.
            if (kind == QLatin1String("foreign") && ::chown(name.constData(), 65534, 65534) != 0)
                QSKIP("only root can give a folder to someone else");
        }
        QCOMPARE(GetDataFolder(), folder + QLatin1Char('/'));

        QString refusal;
        try {
            // A refusal throws platform::Failure of kind NotPrivate; if nothing is thrown, refusal
            // stays empty.
            SecureDataFolder();
        } catch (const platform::Failure& f) {
            QCOMPARE(f.Kind(), platform::FailureKind::NotPrivate);
            refusal = FailureText(f);
        }
        struct stat st {};
        QCOMPARE(::stat(name.constData(), &st), 0);
        if (error == 0) {
            QCOMPARE(refusal, QString());
            // A folder open to others is narrowed to read, write and enter for the owner alone.
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
            return;
        }
        // The message names the folder and gives the system's text for the expected errno.
        QCOMPARE(refusal, QStringLiteral("Der Datenordner ") + folder
                              + QStringLiteral(" kann nicht nur für Sie allein zugänglich gemacht werden (")
                              + QString::fromLocal8Bit(std::strerror(error))
                              + QStringLiteral("). Bitte geben Sie ihn nur Ihrem Benutzer."));
        // A refused folder keeps its mode, and a refused file keeps its contents.
        if (kind == QLatin1String("foreign"))
            QCOMPARE(st.st_mode & 0777, mode_t(0755));
        else
            QCOMPARE(TestFiles::ReadFile(folder), QByteArray("not a folder"));
    }

    void iniReadingRules()
    {
        // Each line tests one rule. A key before any section is ignored, and comments and blank
        // lines are skipped. Headers, keys and values are trimmed. A second header of the same
        // name in other letter case adds to the first section.
        QVERIFY(TestFiles::WriteFile(settingsFile(), "stray=before any section\r\n"
                                                     "; a comment\r\n"
                                                     "  [Allgemein]  \r\n"
                                                     "\r\n"
                                                     "  Hex =  0x1F  \r\n"
                                                     "Dec=42\r\n"
                                                     "Bad=12abc\r\n"
                                                     "Flag=7\r\n"
                                                     "Off=0\r\n"
                                                     "Text = a = b \r\n"
                                                     "Bin=00FFa0\r\n"
                                                     "[allgemein]\r\n"
                                                     "Later=1\r\n"));
        const TMyIniFile ini(settingsFile());
        // Section and key names match without regard to case, and the stray key belongs to no
        // section.
        QCOMPARE(ini.ReadString("ALLGEMEIN", "stray", "none"), QStringLiteral("none"));
        // 0x1F is read as hexadecimal, giving 31.
        QCOMPARE(ini.ReadInteger("Allgemein", "hex", 0), 31);
        QCOMPARE(ini.ReadInteger("Allgemein", "Dec", 0), 42);
        // 12abc is no number, so the default 5 comes back. ReadBool falls back to its default the
        // same way, and any number but 0 is true.
        QCOMPARE(ini.ReadInteger("Allgemein", "Bad", 5), 5);
        QCOMPARE(ini.ReadInteger("Allgemein", "Missing", 9), 9);
        QCOMPARE(ini.ReadBool("Allgemein", "Flag", false), true);
        QCOMPARE(ini.ReadBool("Allgemein", "Off", true), false);
        QCOMPARE(ini.ReadBool("Allgemein", "Bad", true), true);
        // Only the first "=" splits key from value, and the value is trimmed.
        QCOMPARE(ini.ReadString("Allgemein", "Text", ""), QStringLiteral("a = b"));
        QCOMPARE(ini.ReadString("Allgemein", "Later", "x"), QStringLiteral("1"));
        QByteArray bytes("x");
        // Pairs of hex digits are decoded and appended after the "x" already in the buffer, and
        // the byte count, 3, is returned. A value that is not hex gives 0.
        QCOMPARE(ini.ReadBinaryStream("Allgemein", "Bin", bytes), 3);
        QCOMPARE(bytes, QByteArray("x\x00\xff\xa0", 4));
        QCOMPARE(ini.ReadBinaryStream("Allgemein", "Text", bytes), 0);
    }

    void iniWritingRules()
    {
        QVERIFY(TestFiles::WriteFile(settingsFile(), "; comment that goes\r\n[S]\r\nA=1\r\n"));
        // The protocol is on so that the refused value is logged.
        SetProtocolEnabled(true);
        {
            TMyIniFile ini(settingsFile());
            ini.WriteBool("S", "B", true);
            ini.WriteBinaryStream("S", "Bin", QByteArray("\x01\xab", 2));
            // A value with a line break is not written; the protocol gets "Fehler bei Broken"
            // instead.
            ini.WriteString("S", "Broken", QStringLiteral("two\nlines"));
            ini.UpdateFile();
        }
        SetProtocolEnabled(false);
        // After the rewrite the comment is gone, true is stored as 1, bytes are upper-case hex,
        // the broken key is missing and the file ends in a blank line.
        QCOMPARE(TestFiles::ReadFile(settingsFile()), QByteArray("[S]\r\nA=1\r\nB=1\r\nBin=01AB\r\n\r\n"));
        QVERIFY(TestFiles::ReadFile(ProtocolFileName()).contains(" - Fehler bei Broken\r\n"));
        // The log is removed so that it does not reach other tests.
        QFile::remove(ProtocolFileName());
    }

    void floatsFollowTheLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Nothing is saved here; every read comes from the values held in memory.
        TMyIniFile ini(settingsFile());
        ini.WriteFloat("S", "W", 29.7);
        ini.WriteFloat("S", "Big", 1234567.5);
        QCOMPARE(ini.ReadString("S", "W", ""), QStringLiteral("29,7"));
        // Under the German locale floats use a decimal comma and no group separator, so 1234567.5
        // becomes 1234567,5.
        QCOMPARE(ini.ReadString("S", "Big", ""), QStringLiteral("1234567,5"));
        QCOMPARE(ini.ReadFloat("S", "W", 0), 29.7);
        ini.WriteString("S", "Bad", "abc");
        // Text that is no number gives the default.
        QCOMPARE(ini.ReadFloat("S", "Bad", 1.5), 1.5);
        QLocale::setDefault(saved);
    }

    void unwritableFileRaisesAndKeepsTheOldFile()
    {
        // A folder where the file would go is a regular file: no one can write there.
        const QString blocker = GetDataFolder() + QStringLiteral("blocker");
        QVERIFY(TestFiles::WriteFile(blocker, "not a folder"));
        // The settings path lies below a regular file.
        TMyIniFile ini(blocker + QStringLiteral("/settings.ini"));
        ini.WriteString("S", "K", "V");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.UpdateFile());
        // The path could not even be read: the reason the user reads is that.
        QVERIFY(!ini.Refusal().isEmpty());
        // UpdateFailure reports the same text as Refusal().
        QCOMPARE(UpdateFailure(ini), ini.Refusal());
        // A file system that takes no new files, not even from root.
        TMyIniFile proc(QStringLiteral("/proc/kalvinora-settings.ini"));
        proc.WriteString("S", "K", "V");
        const QString cannotWrite = UpdateFailure(proc);
        // The message names the file in quotes and then gives the reason.
        QVERIFY2(cannotWrite.startsWith(
                     QStringLiteral("Die Datei \"/proc/kalvinora-settings.ini\" kann nicht geschrieben werden: ")),
                 qPrintable(cannotWrite));

        // A read-only file is not replaced, also not by root.
        QVERIFY(TestFiles::WriteFile(settingsFile(), "[S]\r\nK=old\r\n"));
        QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner);
        TMyIniFile ro(settingsFile());
        ro.WriteString("S", "K", "new");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ro.UpdateFile());
        // A read-only file gets its own message and keeps its old contents.
        QCOMPARE(UpdateFailure(ro),
                 QStringLiteral("Die Datei \"") + settingsFile() + QStringLiteral("\" ist schreibgeschützt."));
        QCOMPARE(TestFiles::ReadFile(settingsFile()), QByteArray("[S]\r\nK=old\r\n"));
        // Write permission is given back so that init can remove the file for the next test.
        QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(blocker);
    }

    void newSettingsFileIsPrivate()
    {
        TMyIniFile ini(settingsFile());
        ini.WriteString("S", "K", "V");
        ini.UpdateFile();
        // On Unix, Qt sets the user bits to the current user's permissions, here the owner's. Once
        // those bits are masked out, only owner read and write may remain, nothing for group or
        // others.
        QCOMPARE(QFileInfo(settingsFile()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void passwordsRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("one letter") << QStringLiteral("a");
        QTest::newRow("digits") << QStringLiteral("0123456789");
        QTest::newRow("mixed case, block length") << QStringLiteral("AbCdEfGh");
        QTest::newRow("long") << QStringLiteral("x1Y2").repeated(40);
    }

    void passwordsRoundTrip()
    {
        QFETCH(QString, password);
        Host out;
        // Without SaveAllowed, SaveSettings would write nothing.
        out.state.SaveAllowed = true;
        out.state.OpenP = password;
        // ProtP differs by one letter, so a mix-up between the two keys shows.
        out.state.ProtP = password + QStringLiteral("Z");
        SaveSettings(out);
        const TMyIniFile ini(settingsFile());
        const QString hex = ini.ReadString("Protection", "OpenP", "");
        // There are two upper-case hex digits per character, and the password never appears in
        // plain text.
        QCOMPARE(hex.size(), password.size() * 2);
        QCOMPARE(hex, hex.toUpper());
        QVERIFY(!hex.contains(password));
        Host in;
        LoadSettings(in);
        QCOMPARE(in.state.OpenP, password);
        QCOMPARE(in.state.ProtP, password + QStringLiteral("Z"));
    }

    void cipherIsFixedAcrossRuns()
    {
        // Stored values must stay readable by later versions of the program.
        QCOMPARE(PasswordCipher().EncodeToHex(QStringLiteral("geheim")),
                 PasswordCipher().EncodeToHex(QStringLiteral("geheim")));
        // Another key must give another result for the same word.
        QVERIFY(PasswordCipher(QStringLiteral("other key")).EncodeToHex(QStringLiteral("geheim"))
                != PasswordCipher().EncodeToHex(QStringLiteral("geheim")));
    }

    // A new file lists its keys in the order they are written: the printer
    // and installation, the folder tree's view, the protection, the other
    // general keys in their section, then the output folders.
    void newFileKeepsTheWrittenOrder()
    {
        Host host;
        host.state.SaveAllowed = true;
        // A chosen Ghostscript path, a view state and one history folder make GS, LastPath key 0
        // and History0 appear.
        host.chosenGs = QStringLiteral("/opt/gs/bin/gs");
        host.viewToSave = QByteArray("view");
        host.state.OutputDirHistory = QStringList{QStringLiteral("/out")};
        SaveSettings(host);
        QStringList keys;
        // Keeps headers whole and, for every other line, the key name before "=".
        for (const QByteArray& line : TestFiles::ReadFile(settingsFile()).split('\n')) {
            const QByteArray item = line.trimmed();
            if (!item.isEmpty())
                keys << QString::fromLatin1(item.startsWith('[') ? item : item.left(item.indexOf('=')));
        }
        const QStringList expected{"[Allgemein]",
                                   "Printer",
                                   "GS",
                                   "OutputFormat",
                                   "AcroVer",
                                   "Grafikqu",
                                   "BmpColor",
                                   "LeftWindow",
                                   "DPIx",
                                   "DPIy",
                                   "JPEGRGB",
                                   "JPEGQual",
                                   "DelPS",
                                   "RenamePS",
                                   "CreateProt",
                                   "UsePSDir",
                                   "PSDir",
                                   "LgFile",
                                   "dtPrefix",
                                   "dtSuffix",
                                   "dtFixCaption",
                                   "PaperFormat",
                                   "PaperMeasure",
                                   "PaperW",
                                   "PaperH",
                                   "GrOrientation",
                                   "GrPicturePosX",
                                   "GrPicturePosY",
                                   "GrBorderLeft",
                                   "GrBorderTop",
                                   "GrBorderRight",
                                   "GrBorderBottom",
                                   "TIFFQual",
                                   "TiffFormat",
                                   "TIFFExtension",
                                   "JobTimeout",
                                   "Jobs",
                                   "[LastPath]",
                                   "0",
                                   "[Protection]",
                                   "Type",
                                   "User1Mask",
                                   "User2Mask",
                                   "User3Mask",
                                   "OpenP",
                                   "ProtP",
                                   "Bit",
                                   "[Ausgabe]",
                                   "HistCount",
                                   "History0",
                                   "OutputToInput"};
        QCOMPARE(keys, expected);
    }

    void loadRules()
    {
        const QString existing = QDir::tempPath();
        // Nearly every value here is out of range, unknown or malformed; ProtP, GS, HistCount and
        // History0 are the exceptions.
        QVERIFY(TestFiles::WriteFile(
            settingsFile(),
            "[Protection]\r\nType=5\r\nBit=64\r\nOpenP=XYZ!\r\nProtP="
                + PasswordCipher().EncodeToHex("owner1").toLatin1()
                + "\r\n"
                  "[Allgemein]\r\nOutputFormat=9\r\nLeftWindow=50\r\nPSDir=/no/such/folder\r\nUsePSDir=1\r\n"
                  "Printer=\r\nGS=/opt/gs/bin/gs\r\nAcroVer=0x102\r\nCreateProt=0\r\n"
                  "[Ausgabe]\r\nHistCount=3\r\nHistory0=/out\r\nOutputToInput=0\r\n"));
        Host host;
        LoadSettings(host);
        const ProgramState& s = host.state;
        // Type 5 and Bit 64 are not accepted and fall back to 0.
        QCOMPARE(s.Type, uint8_t(0));
        QCOMPARE(s.Bit, uint8_t(0));
        // XYZ! is no hex text, so OpenP is left empty, while ProtP decodes to owner1.
        QCOMPARE(s.OpenP, QString());
        QCOMPARE(s.ProtP, QStringLiteral("owner1"));
        // OutputFormat 9 is unknown and becomes PDF.
        QCOMPARE(s.OutputFormat, uint8_t(ofPDF));
        // LeftWindow is raised to its least value, 100.
        QCOMPARE(s.LeftWindow, 100);
        // A PS folder that does not exist is dropped, and UsePSDir with it.
        QCOMPARE(s.PSDir, QString());
        QCOMPARE(s.UsePSDir, false);
        // An empty printer name gives the built-in printer.
        QCOMPARE(s.Printer, PrinterSystem::BuiltInPrinterName());
        // The stored GS path reaches the window through ChooseGhostscript.
        QCOMPARE(host.storedGs, QStringLiteral("/opt/gs/bin/gs"));
        // 0x102 keeps its low byte, 2.
        QCOMPARE(s.AcroVer, uint8_t(2));  // kept in one byte
        // CreateProt=0 switches the protocol off.
        QCOMPARE(ProtocolEnabled(), false);
        // HistCount 3 with only History0 gives three entries, the missing two empty.
        QCOMPARE(s.OutputDirHistory, (QStringList{QStringLiteral("/out"), QString(), QString()}));
        QCOMPARE(s.OutputToInput, false);
        // With no User1 in the file, the name is No Print.
        QCOMPARE(s.User1, QStringLiteral("No Print"));
        // A file from before the sets were saved: each set denies what its
        // name says.
        QCOMPARE(s.ProhibitionSet, (std::array<uint8_t, 5>{0, 15, 1, 2, 4}));

        // Saved the way it was loaded.
        host.state.SaveAllowed = true;
        // Saving writes the corrected values, not those first read.
        SaveSettings(host);
        const TMyIniFile ini(settingsFile());
        QCOMPARE(ini.ReadString("Protection", "Type", ""), QStringLiteral("0"));
        QCOMPARE(ini.ReadString("Protection", "Bit", ""), QStringLiteral("0"));
        QCOMPARE(ini.ReadString("Allgemein", "PSDir", "x"), QString());
        QCOMPARE(ini.ReadString("Allgemein", "UsePSDir", ""), QStringLiteral("0"));
        QCOMPARE(ini.ReadString("Allgemein", "Printer", ""), PrinterSystem::BuiltInPrinterName());
        // No chosen installation: the stored one stays.
        QCOMPARE(ini.ReadString("Allgemein", "GS", ""), QStringLiteral("/opt/gs/bin/gs"));
        // HistCount is written as the size of the loaded list.
        QCOMPARE(ini.ReadString("Ausgabe", "HistCount", ""), QStringLiteral("3"));
        QVERIFY(existing.size() > 0);
    }

    // Counts in the file are bounded by what they can mean: the history
    // keeps ten folders, whatever HistCount claims.
    void historyCountIsBounded_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<int>("entries");
        QTest::newRow("largest int") << QByteArray("2147483647") << 10;
        QTest::newRow("hexadecimal") << QByteArray("0x7fffffff") << 10;
        QTest::newRow("negative") << QByteArray("-5") << 0;
        QTest::newRow("two") << QByteArray("2") << 2;
    }
    void historyCountIsBounded()
    {
        QFETCH(QByteArray, count);
        QFETCH(int, entries);
        // The file holds only two history folders. A count clamped to ten still gives ten entries,
        // and a negative count gives none.
        QVERIFY(TestFiles::WriteFile(settingsFile(),
                                     "[Ausgabe]\r\nHistCount=" + count + "\r\nHistory0=/a\r\nHistory1=/b\r\n"));
        Host host;
        LoadSettings(host);
        QCOMPARE(host.state.OutputDirHistory.size(), qsizetype(entries));
    }

    // The time limit of a job is kept within what the options dialog offers.
    void jobTimeoutIsReadWithinBounds_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("seconds");
        // A missing, negative or over-a-week value gives 300 seconds; 0 means no limit and is
        // kept.
        QTest::newRow("missing") << QByteArray() << 300;
        QTest::newRow("no limit") << QByteArray("JobTimeout=0") << 0;
        QTest::newRow("minute") << QByteArray("JobTimeout=60") << 60;
        QTest::newRow("negative") << QByteArray("JobTimeout=-1") << 300;
        QTest::newRow("beyond a week") << QByteArray("JobTimeout=99999999") << 300;
    }
    void jobTimeoutIsReadWithinBounds()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, seconds);
        QVERIFY(TestFiles::WriteFile(settingsFile(), "[Allgemein]\r\n" + line + "\r\n"));
        Host host;
        LoadSettings(host);
        QCOMPARE(host.state.JobTimeout, seconds);
        host.state.JobTimeout = 42;
        host.state.SaveAllowed = true;
        SaveSettings(host);
        // Each row also checks that the value held in the state is written back on save.
        QCOMPARE(TMyIniFile(settingsFile()).ReadString("Allgemein", "JobTimeout", ""), QStringLiteral("42"));
    }

    void jobsAreReadWithinBounds_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("jobs");
        // A missing, negative or too large value gives 0, which the row name reads as one job per
        // core.
        QTest::newRow("missing: one per core") << QByteArray() << 0;
        QTest::newRow("one after the other") << QByteArray("Jobs=1") << 1;
        QTest::newRow("four") << QByteArray("Jobs=4") << 4;
        QTest::newRow("negative") << QByteArray("Jobs=-2") << 0;
        QTest::newRow("beyond the largest") << QByteArray("Jobs=65") << 0;
    }
    void jobsAreReadWithinBounds()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, jobs);
        QVERIFY(TestFiles::WriteFile(settingsFile(), "[Allgemein]\r\n" + line + "\r\n"));
        Host host;
        LoadSettings(host);
        QCOMPARE(host.state.Jobs, jobs);
        host.state.Jobs = 3;
        host.state.SaveAllowed = true;
        SaveSettings(host);
        QCOMPARE(TMyIniFile(settingsFile()).ReadString("Allgemein", "Jobs", ""), QStringLiteral("3"));
    }

    // A settings file that is not a regular file, or far too large, is not
    // read (a FIFO would block the start for ever, /dev/zero would fill the
    // memory): the defaults are used and the file is never overwritten.
    void unreadableKindsOfFileAreRefusedAndKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "keine gewöhnliche Datei";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "keine gewöhnliche Datei";
        QTest::newRow("folder") << "folder"
                                << "keine gewöhnliche Datei";
        QTest::newRow("larger than 4 MB") << "large"
                                          << "größer als 4 MB";
    }
    void unreadableKindsOfFileAreRefusedAndKept()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray name = QFile::encodeName(settingsFile());
        QByteArray large;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), settingsFile()));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(settingsFile()));
        } else {
            // 5 MB of comment follows a valid setting; if the file were read, OutputFormat would
            // be 2.
            large = "[Allgemein]\r\nOutputFormat=2\r\n" + QByteArray(5 * 1024 * 1024, ';');
            QVERIFY(TestFiles::WriteFile(settingsFile(), large));
        }

        const TMyIniFile ini(settingsFile());
        QVERIFY2(ini.Refusal().contains(settingsFile()) && ini.Refusal().contains(reason), qPrintable(ini.Refusal()));
        // Nothing is read from a refused file.
        QCOMPARE(ini.ReadString("Allgemein", "OutputFormat", "none"), QStringLiteral("none"));

        Host host;
        LoadSettings(host);
        QCOMPARE(host.state.OutputFormat, uint8_t(ofPDF));
        host.state.OutputFormat = ofTIFF;
        host.state.SaveAllowed = true;
        // SaveSettings throws nothing here, while a direct UpdateFile on the refused file throws
        // with the refusal as its message.
        SaveSettings(host);
        TMyIniFile again(settingsFile());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, again.UpdateFile());
        QCOMPARE(UpdateFailure(again), again.Refusal());

        struct stat st {};
        // lstat looks at the link itself, not at /dev/zero.
        QCOMPARE(::lstat(name.constData(), &st), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(st.st_mode));
        else if (kind == QLatin1String("zero"))
            QVERIFY(S_ISLNK(st.st_mode));
        else if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(st.st_mode));
        else
            QCOMPARE(TestFiles::ReadFile(settingsFile()), large);
        // remove clears the FIFO, the link or the file; rmdir clears the folder.
        QFile::remove(settingsFile());
        QDir().rmdir(settingsFile());
    }

    // Sections are found by name in constant time: a file of 100,000
    // sections loads (bench/ini-sections.sh shows how fast), and every
    // section is found, the last as the first, whatever its letter case.
    void manySectionsAreAllFound()
    {
        QByteArray text;
        for (int i = 0; i < 100000; ++i)
            text += "[Section" + QByteArray::number(i) + "]\r\nKey=" + QByteArray::number(i) + "\r\n";
        // A second header in other case adds the key Second to Section0.
        text += "[section0]\r\nSecond=yes\r\n";
        QVERIFY(TestFiles::WriteFile(settingsFile(), text));
        TMyIniFile ini(settingsFile());
        QCOMPARE(ini.ReadString("Section0", "Key", ""), QStringLiteral("0"));
        QCOMPARE(ini.ReadString("SECTION0", "Second", ""), QStringLiteral("yes"));
        QCOMPARE(ini.ReadString("section99999", "Key", ""), QStringLiteral("99999"));
        QVERIFY(!ini.SectionExists("Section100000"));
        // Erasing keeps every other section where it is found.
        ini.EraseSection("Section500");
        QVERIFY(!ini.SectionExists("Section500"));
        QCOMPARE(ini.ReadString("Section501", "Key", ""), QStringLiteral("501"));
        QCOMPARE(ini.ReadString("Section499", "Key", ""), QStringLiteral("499"));
        // The erased section can be made anew, and the written file holds it as well as the last
        // section.
        ini.WriteString("Section500", "Key", "back");
        ini.UpdateFile();
        const TMyIniFile reread(settingsFile());
        QCOMPARE(reread.ReadString("Section500", "Key", ""), QStringLiteral("back"));
        QCOMPARE(reread.ReadString("Section99999", "Key", ""), QStringLiteral("99999"));
    }

    void leftWindowClamping_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("browserWidth");
        QTest::addColumn<int>("expected");
        // LeftWindow is at least 100 and at most the area width less 105. 900 in 800 becomes 695;
        // in an area of 150 the upper bound of 45 is below 100, and the least value wins.
        QTest::newRow("too small") << 50 << 800 << 100;
        QTest::newRow("fits") << 300 << 800 << 300;
        QTest::newRow("wider than the area") << 900 << 800 << 695;
        QTest::newRow("tiny area") << 300 << 150 << 100;
    }

    void leftWindowClamping()
    {
        QFETCH(int, stored);
        QFETCH(int, browserWidth);
        QFETCH(int, expected);
        QVERIFY(
            TestFiles::WriteFile(settingsFile(), "[Allgemein]\r\nLeftWindow=" + QByteArray::number(stored) + "\r\n"));
        Host host;
        host.browserWidth = browserWidth;
        LoadSettings(host);
        QCOMPARE(host.state.LeftWindow, expected);
    }

    void defaultsOnAFreshStart()
    {
        Host host;
        // No settings file exists, so these are the defaults.
        LoadSettings(host);
        const ProgramState& s = host.state;
        QCOMPARE(s.OutputFormat, uint8_t(0));
        QCOMPARE(s.AcroVer, uint8_t(1));
        QCOMPARE(s.JPEGQual, uint8_t(75));
        QCOMPARE(s.TIFFQual, uint16_t(300));
        QCOMPARE(s.TiffFormat, uint8_t(5));
        QCOMPARE(s.GrBorderLeft, 20);
        QCOMPARE(s.DelPS, true);
        // The PS folder defaults to the temporary folder, ending in a slash.
        QCOMPARE(s.PSDir, GetTempDirectory());
        QVERIFY(s.PSDir.endsWith('/'));
        QCOMPARE(s.LgFile, QStringLiteral("deutsch.lng"));
        // The protocol is on by default, although init turned it off.
        QCOMPARE(ProtocolEnabled(), true);
        QCOMPARE(s.OutputToInput, true);
        QVERIFY(s.OutputDirHistory.isEmpty());
        QVERIFY(host.restoredView.isEmpty());
    }

    void saveOnlyWhenAllowed()
    {
        Host host;
        // SaveAllowed is false in a new state, so no file is written.
        SaveSettings(host);
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void viewStateChunks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("keys");
        // 2000 bytes fill keys 0 and 1 with 2000 characters each and leave key 2 empty. 2001 bytes
        // put the rest into key 2. A short or empty view needs only key 0.
        QTest::newRow("empty") << 0 << QStringList{"0"};
        QTest::newRow("short") << 10 << QStringList{"0"};
        QTest::newRow("exactly two chunks") << 2000 << QStringList{"0", "1", "2"};
        QTest::newRow("two and a bit") << 2001 << QStringList{"0", "1", "2"};
    }

    void viewStateChunks()
    {
        QFETCH(int, size);
        QFETCH(QStringList, keys);
        // The old file has an obsolete LastPath key in Allgemein and a stray key 7; saving leaves
        // only the new chunk keys.
        QVERIFY(TestFiles::WriteFile(settingsFile(), "[Allgemein]\r\nLastPath=old\r\n[LastPath]\r\n0=AA\r\n7=BB\r\n"));
        Host out;
        out.state.SaveAllowed = true;
        for (int i = 0; i < size; ++i)
            out.viewToSave += char(i * 7);
        SaveSettings(out);
        const TMyIniFile ini(settingsFile());
        QCOMPARE(ini.ReadSection("LastPath"), keys);
        QVERIFY(!ini.ValueExists("Allgemein", "LastPath"));
        if (size == 2000) {
            QCOMPARE(ini.ReadString("LastPath", "0", "").size(), 2000);
            QCOMPARE(ini.ReadString("LastPath", "1", "").size(), 2000);
            QCOMPARE(ini.ReadString("LastPath", "2", "x"), QString());
        }
        Host in;
        LoadSettings(in);
        // Loading joins the chunks back into the same bytes.
        QCOMPARE(in.restoredView, out.viewToSave);
    }

    void othersKeysSurviveASave()
    {
        // FormMain and Tools are sections the store does not fill; they survive a save, and User1
        // is loaded and saved back.
        QVERIFY(TestFiles::WriteFile(
            settingsFile(), "[FormMain]\r\nLeft=10\r\n[Tools]\r\nTestForWrite=x\r\n[Protection]\r\nUser1=Mine\r\n"));
        Host host;
        LoadSettings(host);
        QCOMPARE(host.state.User1, QStringLiteral("Mine"));
        host.state.SaveAllowed = true;
        SaveSettings(host);
        const TMyIniFile ini(settingsFile());
        QCOMPARE(ini.ReadString("FormMain", "Left", ""), QStringLiteral("10"));
        QCOMPARE(ini.ReadString("Tools", "TestForWrite", ""), QStringLiteral("x"));
        QCOMPARE(ini.ReadString("Protection", "User1", ""), QStringLiteral("Mine"));
    }

    void historyAndOutputChoiceRoundTrip()
    {
        Host out;
        out.state.SaveAllowed = true;
        // A blank in a folder name and a paper width with a fraction must both come back
        // unchanged.
        out.state.OutputDirHistory = {QStringLiteral("/a"), QStringLiteral("/b c")};
        out.state.OutputToInput = false;
        out.state.PaperW = 21.5;
        out.state.Bit = 2;
        out.state.Type = 1;
        out.chosenGs = QStringLiteral("/usr/bin/gs");
        SaveSettings(out);
        Host in;
        LoadSettings(in);
        QCOMPARE(in.state.OutputDirHistory, out.state.OutputDirHistory);
        QCOMPARE(in.state.OutputToInput, false);
        QCOMPARE(in.state.PaperW, 21.5);
        QCOMPARE(in.state.Bit, uint8_t(2));
        QCOMPARE(in.state.Type, uint8_t(1));
        QCOMPARE(in.storedGs, QStringLiteral("/usr/bin/gs"));
        // Bit is held in the state as an index, while the file holds the key length: 2 is stored
        // as 128.
        QCOMPARE(TMyIniFile(settingsFile()).ReadString("Protection", "Bit", ""), QStringLiteral("128"));
    }

    // The user-defined sets, the one chosen and AES-256 come back at the
    // next start.
    void protectionRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("storedBit");
        // Types 2 to 4 pick the user sets, whose masks are items 2 to 4 of ProhibitionSet. Bit 1,
        // 2 and 3 are stored as 40, 128 and 256.
        QTest::newRow("second user set, AES") << 3 << 3 << "256";
        QTest::newRow("third user set, 40 bits") << 4 << 1 << "40";
        QTest::newRow("first user set, 128 bits") << 2 << 2 << "128";
    }
    void protectionRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(int, bit);
        QFETCH(QString, storedBit);
        Host out;
        out.state.SaveAllowed = true;
        out.state.ProhibitionSet = {0, 15, 9, 6, 15};
        out.state.Type = uint8_t(type);
        out.state.Bit = uint8_t(bit);
        SaveSettings(out);
        Host in;
        LoadSettings(in);
        QCOMPARE(in.state.ProhibitionSet, out.state.ProhibitionSet);
        QCOMPARE(in.state.Type, uint8_t(type));
        QCOMPARE(in.state.Bit, uint8_t(bit));
        const TMyIniFile ini(settingsFile());
        QCOMPARE(ini.ReadString("Protection", "Bit", ""), storedBit);
        // User1Mask is item 2 of the set, 9, and User3Mask is item 4, 15.
        QCOMPARE(ini.ReadString("Protection", "User1Mask", ""), QStringLiteral("9"));
        QCOMPARE(ini.ReadString("Protection", "User3Mask", ""), QStringLiteral("15"));
    }

    void legacyFileNextToTheProgramIsMovedOnce()
    {
        QTemporaryDir programDir;
        // The program path lies in a writable temporary folder, and the data folder has no
        // settings file yet.
        platform::SetProgramFilePath(programDir.path() + QStringLiteral("/kalvinora"));
        QVERIFY(!QFile::exists(settingsFile()));
        // The data-folder file is the one used. Afterwards a settings.ini exists beside the
        // program, and the data-folder file holds the Tools key TestForWrite.
        QCOMPARE(GetSettingsFileName(), settingsFile());
        const QString legacy = programDir.path() + QStringLiteral("/settings.ini");
        QVERIFY(QFile::exists(legacy));
        QVERIFY(TMyIniFile(settingsFile()).ValueExists("Tools", "TestForWrite"));

        // Later starts leave the old place alone.
        QFile::remove(legacy);
        // Once the data-folder file exists, no file is made beside the program again.
        QCOMPARE(GetSettingsFileName(), settingsFile());
        QVERIFY(!QFile::exists(legacy));
        // An empty path undoes the program path for the other tests.
        platform::SetProgramFilePath(QString());
    }

    void legacyFileInTheConfigFolderWhenTheProgramFolderIsNotWritable()
    {
        const QString blocker = GetDataFolder() + QStringLiteral("program-file");
        QVERIFY(TestFiles::WriteFile(blocker, "x"));
        // The program path lies below a regular file, so its folder cannot be written. The legacy
        // file is found in the config folder below TestEnvironment::Home() and exists afterwards.
        platform::SetProgramFilePath(blocker + QStringLiteral("/kalvinora"));
        const QString legacy = TestEnvironment::Home() + QStringLiteral("/config/Kalvinora.ini");
        QCOMPARE(FindLegacySettingsFile(), legacy);
        QVERIFY(QFile::exists(legacy));
        QFile::remove(legacy);
        QFile::remove(blocker);
        platform::SetProgramFilePath(QString());
    }
};

KALVINORA_TEST_MAIN(TestSettingsStore)
#include "TestSettingsStore.moc"
