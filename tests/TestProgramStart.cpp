/*
 * Tests the start-up step that finds the Ghostscript installations and loads the settings into a
 * windowless host's program state. A memory registry is filled once with two fake installations,
 * 8.14 and 8.54, each a shell script that exits 0. Before every case the settings file is deleted,
 * the settings file name pointed at it and the printer system reset. The cases write chosen keys,
 * call LoadProgramSettings and check the pool size, the chosen version and whether the Printer key
 * was empty, and the last case also saves the settings.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/TMyIniFile.h"
#include "engine/ProgramStart.h"
#include "ghostscript/UGhostscript.h"
#include "platform/PrinterSystem.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// A front end's settings host without a window, as the command line has.
class Host : public ProgramSettingsHost {
public:
    ProgramState state;
    // The test reads and writes state directly through the public field.
    ProgramState& State() override { return state; }
};

QString Version(const TGhostscript* gs)
{
    // Gives major.minor, such as "8.54", and an empty string when nothing is chosen, which
    // compares equal to an empty data column.
    return gs ? QStringLiteral("%1.%2").arg(gs->Major).arg(gs->Minor) : QString();
}

}  // namespace

// The part of the start-up that runs once a front end's settings host
// exists: the Ghostscript installations are found and the settings loaded,
// the stored installation chosen among those found.
class TestProgramStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // The console programs of the two installations, by version.
    QString m_gs814;
    QString m_gs854;

    QString settingsFile() const { return GetDataFolder() + QStringLiteral("settings.ini"); }

    QString Installation(MemoryRegistry& registry, const QString& version)
    {
        // Each version gets its own gs<version>/bin directory below the temporary root.
        const QString dir = m_root.path() + QStringLiteral("/gs") + version + QStringLiteral("/bin/");
        QDir().mkpath(dir);
        if (!TestFiles::WriteProgram(dir + QStringLiteral("gs"), "#!/bin/sh\nexit 0\n"))
            return QString();
        // The registry entry names a libgs.so in the same directory, which is not created; the gs
        // script beside it is.
        registry.SetString(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\GPL Ghostscript\\") + version,
                           QStringLiteral("GS_DLL"), dir + QStringLiteral("libgs.so"));
        // An empty result tells initTestCase that writing the script failed.
        return dir + QStringLiteral("gs");
    }

private slots:
    void initTestCase()
    {
        // Protocol output is switched off for every case in this class.
        SetProtocolEnabled(false);
        auto registry = std::make_shared<MemoryRegistry>();
        m_gs814 = Installation(*registry, QStringLiteral("8.14"));
        m_gs854 = Installation(*registry, QStringLiteral("8.54"));
        QVERIFY(!m_gs814.isEmpty() && !m_gs854.isEmpty());
        // The registry is made current only after both installations are in it.
        Registry::SetCurrent(registry);
    }
    // An empty registry replaces the test one, so nothing later sees the fake installations.
    void cleanupTestCase() { Registry::SetCurrent(std::make_shared<MemoryRegistry>()); }
    void init()
    {
        // Each case starts with no settings file, so keys from one case do not reach the next.
        QFile::remove(settingsFile());
        SettingsFileName() = settingsFile();
        PrinterSystem::Instance().Reset();
    }

    void storedInstallationAndPrinter_data()
    {
        QTest::addColumn<QString>("storedGs");
        QTest::addColumn<QString>("storedPrinter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("printerKeyWasEmpty");
        QTest::newRow("stored installation") << "8.54"
                                             << "Büro"
                                             << "8.54" << false;
        // The stored path names no installation that was found, so the 8.14 default is chosen
        // instead.
        QTest::newRow("removed installation: the default") << "removed"
                                                           << "Büro"
                                                           << "8.14" << false;
        // Without a Printer key, printerKeyWasEmpty is reported.
        QTest::newRow("nothing stored: the default") << ""
                                                     << ""
                                                     << "8.14" << true;
    }
    void storedInstallationAndPrinter()
    {
        QFETCH(QString, storedGs);
        QFETCH(QString, storedPrinter);
        QFETCH(QString, chosen);
        QFETCH(bool, printerKeyWasEmpty);
        {
            TMyIniFile ini(settingsFile());
            if (storedGs == QLatin1String("8.54"))
                ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("GS"), m_gs854);
            else if (storedGs == QLatin1String("removed"))
                ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("GS"),
                                m_root.path() + QStringLiteral("/gone/bin/gs"));
            if (!storedPrinter.isEmpty())
                ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("Printer"), storedPrinter);
            // The ini is written out before it goes out of scope, and before the load below reads
            // the file.
            ini.UpdateFile();
        }
        Host host;
        const LoadedSettings loaded = LoadProgramSettings(host);
        QVERIFY(host.state.GhostscriptPool);
        // Both fake installations are found in every row, whatever the settings name.
        QCOMPARE(host.state.GhostscriptPool->Count(), 2);
        QCOMPARE(Version(host.state.ChosenGhostscript), chosen);
        QCOMPARE(loaded.printerKeyWasEmpty, printerKeyWasEmpty);
    }

    // The command line reads a private copy with its --set values; the
    // settings file of the run is neither read then nor changed.
    void readsTheGivenCopy()
    {
        {
            TMyIniFile ini(settingsFile());
            ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("GS"), m_gs814);
            ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("Printer"), QStringLiteral("Büro"));
            ini.UpdateFile();
        }
        const QByteArray before = TestFiles::ReadFile(settingsFile());
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("settings.ini"));
        // The copy has CR LF line ends, a different installation and a job timeout, but no Printer
        // key.
        QVERIFY(TestFiles::WriteFile(copy, "[Allgemein]\r\nGS=" + m_gs854.toUtf8() + "\r\nJobTimeout=42\r\n"));
        Host host;
        const LoadedSettings loaded = LoadProgramSettings(host, copy);
        QCOMPARE(Version(host.state.ChosenGhostscript), QStringLiteral("8.54"));
        QCOMPARE(host.state.JobTimeout, 42);
        QVERIFY(loaded.printerKeyWasEmpty);
        // Loading from a given copy leaves the settings file name as init set it.
        QCOMPARE(SettingsFileName(), settingsFile());
        QCOMPARE(TestFiles::ReadFile(settingsFile()), before);
    }

    // Saving stores the chosen installation, then lets the list go.
    void savingKeepsTheChoiceAndReleasesTheList()
    {
        {
            TMyIniFile ini(settingsFile());
            // The stored path is upper-cased, so the installation is found only if paths are
            // matched without regard to case.
            ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("GS"), m_gs854.toUpper());
            ini.UpdateFile();
        }
        Host host;
        LoadProgramSettings(host);
        host.state.SaveAllowed = true;
        SaveSettings(host);
        // The saved key is the found installation's path as registered, not the upper-case text
        // that was stored.
        QCOMPARE(TMyIniFile(settingsFile()).ReadString(QStringLiteral("Allgemein"), QStringLiteral("GS"), QString()),
                 m_gs854);
        QVERIFY(!host.state.GhostscriptPool);
        QVERIFY(!host.state.ChosenGhostscript);
        // Without the list nothing is chosen, and nothing fails.
        host.ChooseGhostscript(m_gs854);
        // ChooseGhostscript with a known path, called after the list is released, leaves the
        // choice empty and returns normally.
        QVERIFY(!host.state.ChosenGhostscript);
        QCOMPARE(host.ChosenGhostscriptPath(), QString());
    }
};

KALVINORA_TEST_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
