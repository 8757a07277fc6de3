/*
 * Checks CreateSupportInfo, which writes system.txt into the data folder and packs it, with the
 * protocol and settings.ini when they exist, into SupportInfo.CAB. Before each test the data
 * folder is emptied, logging is off, the printers are reset and an in-memory registry is installed
 * whose Word CurVer value feeds the Word line. system.txt is checked line by line against printers
 * added as NamedPrinter and Ghostscript installations registered by AddGhostscript. The archive is
 * read back both with CabinetDirectory and with the external cabextract tool. A CurVer value with
 * a bad version must stop the run and leave the old archive untouched.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "ghostscript/UGhostscript.h"
#include "platform/PrinterSystem.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "support/CABFile.h"
#include "support/CabinetReader.h"
#include "support/SupportInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A printer that only has a name: system.txt lists printers by name.
class NamedPrinter : public PrinterDriver {
public:
    // Only the name matters for the listing; the rest returns fixed values.
    explicit NamedPrinter(const QString& name) : m_name(name) {}
    QString Name() const override { return m_name; }
    void SetPort(const QString& filePath) override { m_port = filePath; }
    QString Port() const override { return m_port; }
    void SetLandscape(bool) override {}
    bool Landscape() const override { return false; }
    // BeginDoc and EndDoc throw, so any attempt to print through this stub fails at once.
    void BeginDoc(const QString&) override { throw std::runtime_error("cannot print"); }
    bool Printing() const override { return false; }
    int DpiX() const override { return 300; }
    int DpiY() const override { return 300; }
    QSize PageSize() const override { return {2480, 3508}; }
    void DrawPicture(const QRect&, const PrintPicture&) override {}
    void EndDoc() override { throw std::runtime_error("no print job"); }

private:
    QString m_name;
    QString m_port;
};

}  // namespace

// m_gsFolders is one scratch folder for the whole class; each Ghostscript gets its own subfolder
// named by type and version.
class TestSupportInfo : public QObject {
    Q_OBJECT

    QTemporaryDir m_gsFolders;

    // Registers a Ghostscript whose console program lies in its own folder
    // below the scratch folder; returns that folder with a trailing "/".
    QString AddGhostscript(MemoryRegistry& registry, const QString& type, const QString& version)
    {
        // The subfolder name joins type and version, for example "GPL9.05"; the trailing "/"
        // matches how the expected lines end with the folder.
        const QString folder = m_gsFolders.filePath(type + version) + '/';
        QDir().mkpath(folder);
        // The console program is a script that exits 0. GS_DLL points at libgs.so in the same
        // folder, a file that is never created.
        TestFiles::WriteProgram(folder + QStringLiteral("gs"), "#!/bin/sh\nexit 0\n");
        registry.SetString(RegistryRoot::LocalMachine,
                           QStringLiteral("SOFTWARE\\%1 Ghostscript\\%2").arg(type, version), QStringLiteral("GS_DLL"),
                           folder + QStringLiteral("libgs.so"));
        return folder;
    }

    void ClearDataFolder()
    {
        QDir data(GetDataFolder());
        // Only files, hidden ones included, are removed; subfolders of the data folder stay.
        for (const QString& f : data.entryList(QDir::Files | QDir::Hidden))
            data.remove(f);
    }

private slots:
    void init()
    {
        ClearDataFolder();
        // Logging stays off unless a test turns it on, so protokoll.txt only exists where a row
        // asks for it.
        SetProtocolEnabled(false);
        PrinterSystem::Instance().Reset();
        auto registry = std::make_shared<MemoryRegistry>();
        registry->SetString(RegistryRoot::ClassesRoot, QStringLiteral("Word.Application\\CurVer"), QString(),
                            QStringLiteral("Word.Application.11"));
        Registry::SetCurrent(registry);
    }

    void cleanup()
    {
        SetProtocolEnabled(false);
        PrinterSystem::Instance().Reset();
        Registry::SetCurrent(nullptr);
        // The memory rows change the default locale; restoring it keeps number formatting in later
        // tests unaffected.
        QLocale::setDefault(QLocale::system());
    }

    void systemTxtLineByLine_data()
    {
        QTest::addColumn<QStringList>("printers");  // "-" removes the built-in printer
        QTest::addColumn<QStringList>("ghostscripts");
        QTest::addColumn<QStringList>("expectedTail");  // from line 8 on; %1.. stand for the gs folders

        QTest::newRow("printers and installations")
            << QStringList{QStringLiteral("Büro Laser"), QStringLiteral("HP LaserJet 4 PS")}
            << QStringList{QStringLiteral("GPL 9.05"), QStringLiteral("AFPL 8.54"), QStringLiteral("GNU 7.07")}
            << QStringList{QStringLiteral("Winword 2003 gefunden - kompatibel"),
                           QString(),
                           QStringLiteral("Kalvinora PostScript"),
                           QStringLiteral("Büro Laser"),
                           QStringLiteral("HP LaserJet 4 PS"),
                           QString(),
                           QStringLiteral("GNU Ghostscript 7.07   %3"),
                           QStringLiteral("AFPL Ghostscript 8.54   %2"),
                           QStringLiteral("GPL Ghostscript 9.05   %1")};
        // Without any printer the printer section is empty, so two blank lines follow the Word
        // line; version 10.0 is listed as 10.00.
        QTest::newRow("no printer") << QStringList{QStringLiteral("-")} << QStringList{QStringLiteral("GPL 10.0")}
                                    << QStringList{QStringLiteral("Winword 2003 gefunden - kompatibel"), QString(),
                                                   QString(), QStringLiteral("GPL Ghostscript 10.00   %1")};
        // With no Ghostscript, the blank line after the printers is still the last line.
        QTest::newRow("no Ghostscript") << QStringList{} << QStringList{}
                                        << QStringList{QStringLiteral("Winword 2003 gefunden - kompatibel"), QString(),
                                                       QStringLiteral("Kalvinora PostScript"), QString()};
        QTest::newRow("neither") << QStringList{QStringLiteral("-")} << QStringList{}
                                 << QStringList{QStringLiteral("Winword 2003 gefunden - kompatibel"), QString(),
                                                QString()};
    }

    void systemTxtLineByLine()
    {
        QFETCH(QStringList, printers);
        QFETCH(QStringList, ghostscripts);
        QFETCH(QStringList, expectedTail);

        for (const QString& p : printers) {
            // "-" removes the built-in printer instead of adding one.
            if (p == QLatin1String("-"))
                PrinterSystem::Instance().RemovePrinter(PrinterSystem::BuiltInPrinterName());
            else
                PrinterSystem::Instance().AddPrinter(std::make_shared<NamedPrinter>(p));
        }
        // A fresh registry replaces the one from init so it can hold this row's Ghostscript keys;
        // the Word value is set again because the Word line depends on it.
        auto registry = std::make_shared<MemoryRegistry>();
        registry->SetString(RegistryRoot::ClassesRoot, QStringLiteral("Word.Application\\CurVer"), QString(),
                            QStringLiteral("Word.Application.11"));
        QStringList folders;
        for (const QString& g : ghostscripts) {
            // Each entry is "type version", split at the space, for example "AFPL 8.54" into
            // "AFPL" and "8.54".
            const QStringList parts = g.split(' ');
            folders << AddGhostscript(*registry, parts[0], parts[1]);
        }
        Registry::SetCurrent(registry);
        // The pool is built after SetCurrent so that it reads this row's registry; Count confirms
        // every registered installation was found.
        const TGhostscriptPool pool;
        QCOMPARE(pool.Count(), ghostscripts.size());
        // %1, %2 and so on become the folders in registration order; in the first row the tail
        // lists GNU 7.07, AFPL 8.54 and GPL 9.05, the reverse of registration.
        for (QString& line : expectedTail) {
            for (int i = 0; i < folders.size(); ++i)
                line.replace(QStringLiteral("%") + QString::number(i + 1), folders[i]);
        }

        // The timestamp line must equal the locale form of the time taken just before or just
        // after the call, which allows for the clock moving on during it.
        const QDateTime before = QDateTime::currentDateTime();
        const QString cab = CreateSupportInfo(&pool);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(cab, GetDataFolder() + QStringLiteral("SupportInfo.CAB"));

        const QByteArray bytes = TestFiles::ReadFile(GetDataFolder() + QStringLiteral("system.txt"));
        QVERIFY(bytes.endsWith("\r\n"));
        // Blank lines appear as CRLF CRLF; a doubled LF or CR would mean a bare line break slipped
        // in.
        QVERIFY(!bytes.contains("\n\n") && !bytes.contains("\r\r"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        // Splitting at CRLF leaves an empty string after the final break, which is dropped before
        // counting.
        lines.removeLast();  // after the last line break

        // Seven fixed lines come before the row's tail: version, system name, memory, screen,
        // timestamp, program path and a blank line.
        QVERIFY2(lines.size() == 7 + expectedTail.size(), qPrintable(lines.join('|')));
        QVERIFY2(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(lines[0]).hasMatch(),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], platform::SystemName());
        QVERIFY(!lines[1].isEmpty());
        QCOMPARE(lines[2], MemoryLine(platform::PhysicalMemory()));
        const QSize screen = platform::ScreenSize();
        QCOMPARE(
            lines[3],
            QStringLiteral("Screen: %1 x %2 / %3 DPI").arg(screen.width()).arg(screen.height()).arg(GetScreenDPI()));
        QVERIFY2(lines[4] == LocaleTimestamp(before) || lines[4] == LocaleTimestamp(after), qPrintable(lines[4]));
        QCOMPARE(lines[5], QStringLiteral("ParamStr: ") + QCoreApplication::applicationFilePath());
        QCOMPARE(lines[6], QString());
        QCOMPARE(lines.mid(7), expectedTail);
    }

    void memoryInWholeMebibytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");

        // Bytes are cut down to whole MiB: 1024 MiB minus one byte is 1,073,741,823 bytes and
        // gives 1,023, and 512 MiB plus 100 bytes gives 512.
        const qint64 MiB = 1048576;
        QTest::newRow("2 GiB, English") << 2048 * MiB << "en_US"
                                        << "Memory Available to Windows: 2,048MB";
        QTest::newRow("2 GiB, German") << 2048 * MiB << "de_DE"
                                       << "Memory Available to Windows: 2.048MB";
        QTest::newRow("rounded down") << 1024 * MiB - 1 << "en_US"
                                      << "Memory Available to Windows: 1,023MB";
        QTest::newRow("below a thousand") << 512 * MiB + 100 << "de_DE"
                                          << "Memory Available to Windows: 512MB";
        QTest::newRow("64 GiB") << 65536 * MiB << "en_US"
                                << "Memory Available to Windows: 65,536MB";
        // Even the C locale shows a thousands comma, 16,384.
        QTest::newRow("C locale keeps separators") << 16384 * MiB << "C"
                                                   << "Memory Available to Windows: 16,384MB";
    }

    void memoryInWholeMebibytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, line);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(MemoryLine(bytes), line);
    }

    void archiveHoldsTheFilesThatExist_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("all three") << true << true << QStringList{"system.txt", "protokoll.txt", "settings.ini"};
        QTest::newRow("logging never on") << false << true << QStringList{"system.txt", "settings.ini"};
        QTest::newRow("no settings yet") << true << false << QStringList{"system.txt", "protokoll.txt"};
        QTest::newRow("system.txt alone") << false << false << QStringList{"system.txt"};
    }

    void archiveHoldsTheFilesThatExist()
    {
        QFETCH(bool, log);
        QFETCH(bool, settings);
        QFETCH(QStringList, names);

        // settings.ini gets a fixed modification time so the archived time can be compared after
        // rounding.
        const QString data = GetDataFolder();
        if (settings) {
            QFile ini(data + QStringLiteral("settings.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Allgemein]\r\nCreateProt=1\r\n");
            ini.flush();
            QVERIFY(ini.setFileTime(QDateTime(QDate(2021, 7, 8), QTime(9, 10, 11)), QFileDevice::FileModificationTime));
        }
        if (log) {
            // Turning logging on and writing one line creates protokoll.txt before the archive is
            // built.
            SetProtocolEnabled(true);
            WriteProtocol(QStringLiteral("Start Initialisierung"));
        }

        const QString cab = CreateSupportInfo(nullptr);

        const CabinetDirectory directory = CabinetDirectory::Read(cab);
        // Entries are stored as system.txt, protokoll.txt, settings.ini in that order, with absent
        // files left out, and the set id must be 12345.
        QVERIFY(directory.valid);
        QCOMPARE(directory.setId, quint16(12345));
        QStringList stored;
        for (const auto& f : directory.files)
            stored << QString::fromUtf8(f.name);
        QCOMPARE(stored, names);

        QTemporaryDir out;
        QByteArray output;
        // The external cabextract must unpack the archive quietly into out and exit with 0, a
        // check on the format beyond the reader used above.
        QCOMPARE(RunTool(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), out.path(), cab},
                         &output),
                 0);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), sorted);
        for (const QString& name : names) {
            QCOMPARE(TestFiles::ReadFile(out.filePath(name)), TestFiles::ReadFile(data + name));
            // Archived times are compared with DosRounded source times because cabinet entries
            // hold DOS date and time, which is coarser than the file system's.
            QCOMPARE(QFileInfo(out.filePath(name)).lastModified(), DosRounded(QFileInfo(data + name).lastModified()));
        }
        // "Start GetPrinterlist" in the archived log shows that the protocol written during
        // CreateSupportInfo itself is included.
        if (log)
            QVERIFY(
                TestFiles::ReadFile(out.filePath(QStringLiteral("protokoll.txt"))).contains("Start GetPrinterlist"));
    }

    void replacesOlderFiles()
    {
        const QString data = GetDataFolder();
        // Stale files must be replaced: the new system.txt starts with "Version " and the archive
        // with the cabinet signature "MSCF".
        QVERIFY(TestFiles::WriteFile(data + QStringLiteral("system.txt"), "old system text"));
        QVERIFY(TestFiles::WriteFile(data + QStringLiteral("SupportInfo.CAB"), "old archive"));
        const QString cab = CreateSupportInfo(nullptr);
        QVERIFY(TestFiles::ReadFile(data + QStringLiteral("system.txt")).startsWith("Version "));
        QVERIFY(TestFiles::ReadFile(cab).startsWith("MSCF"));
    }

    void badWordVersionStopsTheArchive()
    {
        const QString data = GetDataFolder();
        QVERIFY(TestFiles::WriteFile(data + QStringLiteral("SupportInfo.CAB"), "old archive"));
        auto registry = std::make_shared<MemoryRegistry>();
        // A CurVer whose version part is not a number makes CreateSupportInfo throw
        // UniCodeException, and the earlier archive must be left as it was.
        registry->SetString(RegistryRoot::ClassesRoot, QStringLiteral("Word.Application\\CurVer"), QString(),
                            QStringLiteral("Word.Application.x"));
        Registry::SetCurrent(registry);
        QVERIFY_THROWS_EXCEPTION(UniCodeException, CreateSupportInfo(nullptr));
        QCOMPARE(TestFiles::ReadFile(data + QStringLiteral("SupportInfo.CAB")), QByteArray("old archive"));
    }
};

KALVINORA_TEST_MAIN(TestSupportInfo)
#include "TestSupportInfo.moc"
