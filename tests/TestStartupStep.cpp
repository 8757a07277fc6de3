/*
 * Drives ToolsStartup through the first-start language choice, with a RecordingDialogHost standing
 * in for the dialogs and counting the questions. init builds a fresh program folder holding
 * deutsch.lng and english.lng, each with its own Main/Probe text, and removes every settings file
 * so each test begins as a first start. LangString("Main", "Probe", "eingebaut") then shows which
 * file was opened, and gives back "eingebaut" when none was. StoredLgFile reads the stored choice
 * back from settings.ini, so each test can check how the host's answer, arguments, the locale and
 * an earlier choice decide what is asked, stored and opened.
 */
#include "support/RecordingDialogHost.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/Settings.h"
#include "core/StartupStep.h"
#include "core/TMyIniFile.h"
#include "platform/SystemPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

namespace {

QString StoredLgFile()
{
    return TMyIniFile(GetDataFolder() + QStringLiteral("settings.ini"))
        .ReadString(QStringLiteral("Allgemein"), QStringLiteral("LgFile"), QStringLiteral("<none>"));
}

}  // namespace

// The start-up step: settings file, the language choice of the first start
// and the language file from the program's folder.
class TestStartupStep : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        // The program path points into the temporary folder, so the language files written beside
        // it are the ones start-up finds.
        platform::SetProgramFilePath(m_program->filePath(QStringLiteral("kalvinora")));
        QVERIFY(
            TestFiles::WriteFile(m_program->filePath(QStringLiteral("deutsch.lng")),
                                 "[LangOptions]\r\nLanguageName=Deutsch\r\n[Main]\r\nProbe=aus deutsch.lng\r\n\r\n"));
        QVERIFY(
            TestFiles::WriteFile(m_program->filePath(QStringLiteral("english.lng")),
                                 "[LangOptions]\r\nLanguageName=English\r\n[Main]\r\nProbe=from english.lng\r\n\r\n"));
        QDir data(GetDataFolder());
        QFile::remove(data.filePath(QStringLiteral("settings.ini")));
        // unwritableSettingsAreReportedAndStartupGoesOn leaves a folder named settings.ini; it
        // must go too, or every later test would find the settings unwritable.
        QDir(data.filePath(QStringLiteral("settings.ini"))).removeRecursively();
        QFile::remove(platform::UserConfigHome() + QStringLiteral("/Kalvinora.ini"));
        // SettingsFileName() is cleared through its return value so the next ToolsStartup decides
        // the settings path afresh, and closing the language file makes LangString fall back to
        // its default.
        SettingsFileName().clear();
        OpenLanguageFile(QString());
    }
    void cleanup()
    {
        OpenLanguageFile(QString());
        platform::SetProgramFilePath(QString());
        // Releasing the pointer deletes the program folder with its language files; the next init
        // makes a new one.
        m_program.reset();
    }

    void firstStartAsksAndStoresTheChoice()
    {
        RecordingDialogHost host;
        host.languageAnswer = QStringLiteral("english.lng");
        ScopedDialogHost scoped(&host);
        // An empty argument list counts as a plain start, so the host is asked for a language.
        ToolsStartup(QStringList());
        QCOMPARE(host.languageRequests, 1);
        QCOMPARE(SettingsFileName(), GetDataFolder() + QStringLiteral("settings.ini"));
        QCOMPARE(StoredLgFile(), QStringLiteral("english.lng"));
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("from english.lng"));
        // Saving the choice succeeded, so no message was shown.
        QVERIFY(host.messages.isEmpty());

        // The next start does not ask again.
        OpenLanguageFile(QString());
        // The language file was closed just before, so the Probe text after this call proves
        // english.lng was reopened from the stored choice without a second question.
        ToolsStartup(QStringList());
        QCOMPARE(host.languageRequests, 1);
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("from english.lng"));
    }

    void nothingChosenStoresNothingAndAsksAgain()
    {
        RecordingDialogHost host;
        ScopedDialogHost scoped(&host);
        ToolsStartup(QStringList());
        // The host's default answer chooses nothing: nothing is stored, deutsch.lng is opened
        // anyway, and the next start asks again, raising the count to 2.
        QCOMPARE(host.languageRequests, 1);
        QCOMPARE(StoredLgFile(), QStringLiteral("<none>"));
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("aus deutsch.lng"));
        ToolsStartup(QStringList());
        QCOMPARE(host.languageRequests, 2);
    }

    void argumentSuppressesTheChoice()
    {
        RecordingDialogHost host;
        host.languageAnswer = QStringLiteral("english.lng");
        ScopedDialogHost scoped(&host);
        // Any argument, even one that names no real file, skips the question, so the host's
        // english.lng answer is neither used nor stored.
        ToolsStartup(QStringList{QStringLiteral("anything")});
        QCOMPARE(host.languageRequests, 0);
        QCOMPARE(StoredLgFile(), QStringLiteral("<none>"));
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("aus deutsch.lng"));
    }

    // Until a language is chosen the locale's is opened; a stored choice
    // wins over the locale.
    void localeDecidesUntilALanguageIsChosen_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("probe");
        QTest::newRow("German locale") << QByteArray("de_DE.UTF-8") << QString() << "aus deutsch.lng";
        // de_AT still opens deutsch.lng, so the language part before the underscore decides, not
        // the country; French and an unset locale both give english.lng.
        QTest::newRow("Austrian locale") << QByteArray("de_AT") << QString() << "aus deutsch.lng";
        QTest::newRow("English locale") << QByteArray("en_US.UTF-8") << QString() << "from english.lng";
        QTest::newRow("French locale") << QByteArray("fr_FR.UTF-8") << QString() << "from english.lng";
        QTest::newRow("no locale") << QByteArray() << QString() << "from english.lng";
        QTest::newRow("stored German, English locale") << QByteArray("en_US.UTF-8") << "deutsch.lng"
                                                       << "aus deutsch.lng";
        QTest::newRow("stored English, German locale") << QByteArray("de_DE.UTF-8") << "english.lng"
                                                       << "from english.lng";
    }
    void localeDecidesUntilALanguageIsChosen()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QString, stored);
        QFETCH(QString, probe);
        QStringList saved;
        // All four variables are saved and cleared because each of them can set the locale; only
        // LANG is set again afterwards, so the row alone decides.
        const char* variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        for (const char* v : variables)
            saved << qEnvironmentVariable(v);
        // The guard puts the saved values back even when a QCOMPARE below returns early.
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < 4; ++i)
                qputenv(variables[i], saved[i].toLocal8Bit());
        });
        for (const char* v : variables)
            qunsetenv(v);
        if (!lang.isEmpty())
            qputenv("LANG", lang);
        if (!stored.isEmpty()) {
            TMyIniFile ini(GetDataFolder() + QStringLiteral("settings.ini"));
            ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("LgFile"), stored);
            ini.UpdateFile();
        }
        RecordingDialogHost host;
        ScopedDialogHost scoped(&host);
        // Started with a file: no question, the language from locale or settings.
        ToolsStartup(QStringList{QStringLiteral("/home/user/report.doc")});
        QCOMPARE(host.languageRequests, 0);
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), probe);
        // Following the locale never writes a choice: settings.ini holds only what the row itself
        // stored.
        QCOMPARE(StoredLgFile(), stored.isEmpty() ? QStringLiteral("<none>") : stored);
    }

    void storedChoiceIsUsed()
    {
        // With LgFile already set, start-up does not ask even though no argument is given.
        TMyIniFile ini(GetDataFolder() + QStringLiteral("settings.ini"));
        ini.WriteString(QStringLiteral("Allgemein"), QStringLiteral("LgFile"), QStringLiteral("english.lng"));
        ini.UpdateFile();
        RecordingDialogHost host;
        ScopedDialogHost scoped(&host);
        ToolsStartup(QStringList());
        QCOMPARE(host.languageRequests, 0);
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("from english.lng"));
    }

    void missingLanguageFileGivesBuiltInTexts()
    {
        // With both language files gone the Probe lookup returns its own default, and no message
        // reports the missing files.
        QFile::remove(m_program->filePath(QStringLiteral("deutsch.lng")));
        QFile::remove(m_program->filePath(QStringLiteral("english.lng")));
        RecordingDialogHost host;
        ScopedDialogHost scoped(&host);
        ToolsStartup(QStringList());
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("eingebaut"));
        QVERIFY(host.messages.isEmpty());
    }

    // A choice that cannot be saved is reported; start-up still opens a
    // language file.
    void unwritableSettingsAreReportedAndStartupGoesOn()
    {
        // A folder in the settings file's place makes writing it fail; init removes this folder
        // again before the next test.
        QVERIFY(QDir().mkpath(GetDataFolder() + QStringLiteral("settings.ini")));
        RecordingDialogHost host;
        host.languageAnswer = QStringLiteral("english.lng");
        ScopedDialogHost scoped(&host);
        ToolsStartup(QStringList());
        QCOMPARE(host.languageRequests, 1);
        // Exactly one error with only an OK button, naming settings.ini, is shown; deutsch.lng is
        // opened, not the chosen english.lng.
        QCOMPARE(host.messages.size(), 1);
        QCOMPARE(host.messages.first().type, mtError);
        QCOMPARE(host.messages.first().buttons, MsgButtons({mbOK}));
        QVERIFY(host.messages.first().message.contains(QStringLiteral("settings.ini")));
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("aus deutsch.lng"));
    }

    void withoutHostNothingIsAsked()
    {
        // Without a host nothing can be asked: no choice is stored and deutsch.lng is opened.
        ScopedDialogHost scoped(nullptr);
        ToolsStartup(QStringList());
        QCOMPARE(StoredLgFile(), QStringLiteral("<none>"));
        QCOMPARE(LangString("Main", "Probe", "eingebaut"), QStringLiteral("aus deutsch.lng"));
    }

private:
    // Held by pointer so init can create a new folder for each test and cleanup can delete it.
    std::unique_ptr<QTemporaryDir> m_program;
};

KALVINORA_TEST_MAIN(TestStartupStep)
#include "TestStartupStep.moc"
