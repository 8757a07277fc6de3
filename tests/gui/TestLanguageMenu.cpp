/*
 * Covers choosing the program language: the language selection dialog, the host call that shows it
 * as a modal, the language menu, and the form caption adjustment that depends on the language
 * file's encoding. Most tests build a temporary program folder with MakeProgramFolder holding
 * deutsch.lng, francais.lng and ohne.lng; the last has no language name and so is listed by its
 * file name. Menu tests share a ProgramState whose LgFile the menu reads to check an entry and
 * writes when another one is chosen, and the fixture's m_host collects the messages shown. Tests
 * that point the program path into a temporary folder rely on TearDown to clear it again.
 */
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/ProgramState.h"
#include "dialogs/ElFormCaption.h"
#include "dialogs/LanguageMenu.h"
#include "dialogs/QtDialogHost.h"
#include "dialogs/TFormSelectLang.h"
#include "platform/SystemPaths.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QByteArray LanguageFileText(const char* name)
{
    // A minimal language file: only the LangOptions section with a LanguageName, CRLF line ends
    // and a closing blank line.
    return QByteArray("[LangOptions]\r\nLanguageName=") + name + "\r\n\r\n";
}

// A program folder with three language files, one without a language name.
std::unique_ptr<QTemporaryDir> MakeProgramFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    // The French name keeps an ampersand, so the tests can see where it is shown as it stands and
    // where it is removed; ohne.lng has a section but no LanguageName.
    const bool written =
        TestFiles::WriteFile(dir->filePath(QStringLiteral("deutsch.lng")), LanguageFileText("Deutsch"))
        && TestFiles::WriteFile(dir->filePath(QStringLiteral("francais.lng")), LanguageFileText("Fran&çais"))
        && TestFiles::WriteFile(dir->filePath(QStringLiteral("ohne.lng")), "[Main]\r\nX=1\r\n\r\n");
    // qFail records the failure but the folder is still returned, so the calling test goes on and
    // fails again at its later checks.
    if (!written)
        QTest::qFail("the language files cannot be written", __FILE__, __LINE__);
    return dir;
}

// Every folder given to the forms and the menu ends in a slash.
QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

QAction* ItemFor(const LanguageMenu& menu, const QString& fileName)
{
    // Entries are found by status tip, which holds the language file name; nullptr when no entry
    // has that name.
    for (QAction* a : menu.Items()) {
        if (a->statusTip() == fileName)
            return a;
    }
    return nullptr;
}

}  // namespace

// TearDown clears the program path that some tests set, so later tests do not look into a deleted
// temporary folder.
class TestLanguageMenu : public GuiFixture {
    Q_OBJECT

    void TearDown() override { platform::SetProgramFilePath(QString()); }

private slots:
    void selectLangListsLanguagesWithNothingSelected()
    {
        const auto dir = MakeProgramFolder();
        TFormSelectLang form(Folder(*dir));
        QCOMPARE(form.windowTitle(), QStringLiteral("Sprache / Language / Lingua / Taal"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Named<QListWidget>(form, "ListBoxLng")->setFocus();
        // Names are collected into a set because the folder's listing order is not fixed; entries
        // without a LanguageName show their file name, and Fran&çais keeps its ampersand in the
        // list.
        QSet<QString> names;
        for (int i = 0; i < Named<QListWidget>(form, "ListBoxLng")->count(); ++i) {
            names << Named<QListWidget>(form, "ListBoxLng")->item(i)->text();
            QVERIFY(Named<QListWidget>(form, "ListBoxLng")->item(i)->textAlignment() & Qt::AlignHCenter);
        }
        QCOMPARE(names, (QSet<QString>{"Deutsch", "Fran&çais", "ohne.lng"}));
        // Nothing is preselected, so SelectedFileName stays empty until the user picks an entry.
        QVERIFY(Named<QListWidget>(form, "ListBoxLng")->selectedItems().isEmpty());
        QVERIFY(form.SelectedFileName().isEmpty());
    }

    // The chosen file is the one behind the selected entry, whatever order
    // the folder lists them in.
    void selectLangGivesTheFileOfTheSelectedEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("named") << "Fran&çais"
                               << "francais.lng";
        QTest::newRow("unnamed") << "ohne.lng"
                                 << "ohne.lng";
    }
    void selectLangGivesTheFileOfTheSelectedEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, fileName);
        const auto dir = MakeProgramFolder();
        TFormSelectLang form(Folder(*dir));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<QListWidgetItem*> found =
            Named<QListWidget>(form, "ListBoxLng")->findItems(entry, Qt::MatchExactly);
        // The entry must be unique, and it is clicked at the centre of its drawn rectangle, as a
        // user would.
        QCOMPARE(found.size(), 1);
        const QRect rect = Named<QListWidget>(form, "ListBoxLng")->visualItemRect(found.first());
        QTest::mouseClick(Named<QListWidget>(form, "ListBoxLng")->viewport(), Qt::LeftButton, {}, rect.center());
        // For the unnamed row entry text and file name coincide; for the named row the file behind
        // the display name is returned.
        QCOMPARE(form.SelectedFileName(), fileName);
    }

    // The locale's language comes preselected; nothing is selected when the
    // locale's language file is missing.
    void selectLangThroughTheHost_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("byCloseButton");
        QTest::addColumn<QString>("expected");
        // With choose set, Deutsch is clicked whatever the locale; otherwise LANGUAGE decides:
        // de_CH.UTF-8 and de both preselect deutsch.lng, while en_GB.UTF-8 and C find no matching
        // file and the result is empty. Closing by the close button returns the same file as OK.
        QTest::newRow("entry and OK") << QByteArray("en_US.UTF-8") << true << false << "deutsch.lng";
        QTest::newRow("entry and close button") << QByteArray("en_US.UTF-8") << true << true << "deutsch.lng";
        QTest::newRow("German locale preselected, OK") << QByteArray("de_CH.UTF-8") << false << false << "deutsch.lng";
        QTest::newRow("German locale preselected, close button") << QByteArray("de") << false << true << "deutsch.lng";
        QTest::newRow("nothing for an English locale, OK") << QByteArray("en_GB.UTF-8") << false << false << "";
        QTest::newRow("nothing for an English locale, close button") << QByteArray("C") << false << true << "";
    }
    void selectLangThroughTheHost()
    {
        QFETCH(QByteArray, locale);
        QFETCH(bool, choose);
        QFETCH(bool, byCloseButton);
        QFETCH(QString, expected);
        const QByteArray before = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", locale);
        // LANGUAGE is restored by the scope guard even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([before] { qputenv("LANGUAGE", before); });
        const auto dir = MakeProgramFolder();
        // Places the program path inside the temporary folder, where the host's dialog then finds
        // the three language files; the program file itself is never written.
        platform::SetProgramFilePath(dir->filePath(QStringLiteral("kalvinora")));
        QtDialogHost qt;
        bool shown = false;
        // Runs once a modal appears; any modal other than the language dialog is closed so the
        // call cannot hang, and shown records that the language dialog itself came up.
        WhenModal([&](QWidget* w) {
            auto* form = qobject_cast<TFormSelectLang*>(w);
            if (!form) {
                w->close();
                return;
            }
            shown = true;
            if (choose) {
                QListWidgetItem* item = Named<QListWidget>(*form, "ListBoxLng")
                                            ->findItems(QStringLiteral("Deutsch"), Qt::MatchExactly)
                                            .first();
                QTest::mouseClick(Named<QListWidget>(*form, "ListBoxLng")->viewport(), Qt::LeftButton, {},
                                  Named<QListWidget>(*form, "ListBoxLng")->visualItemRect(item).center());
            }
            if (byCloseButton)
                form->close();
            else
                QTest::mouseClick(Named<QPushButton>(*form, "ButtonOK"), Qt::LeftButton);
        });
        // SelectLanguageFile stays in the modal until the callback closes it, then returns the
        // chosen file name, empty when nothing was selected.
        QCOMPARE(qt.SelectLanguageFile(), expected);
        QVERIFY(shown);
    }

    void selectLangDoubleClickChooses()
    {
        const auto dir = MakeProgramFolder();
        platform::SetProgramFilePath(dir->filePath(QStringLiteral("kalvinora")));
        QtDialogHost qt;
        // stillOpen stays true unless the double click closed the dialog; if it did not, reject
        // ends the modal so the test fails at the check instead of hanging.
        bool stillOpen = true;
        WhenModal([&stillOpen](QWidget* w) {
            auto* form = qobject_cast<TFormSelectLang*>(w);
            if (!form) {
                w->close();
                return;
            }
            QListWidgetItem* item = Named<QListWidget>(*form, "ListBoxLng")
                                        ->findItems(QStringLiteral("Fran&çais"), Qt::MatchExactly)
                                        .first();
            const QPoint at = Named<QListWidget>(*form, "ListBoxLng")->visualItemRect(item).center();
            // A single click first selects the entry, then a double click on the same point
            // chooses it.
            QTest::mouseClick(Named<QListWidget>(*form, "ListBoxLng")->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(Named<QListWidget>(*form, "ListBoxLng")->viewport(), Qt::LeftButton, {}, at);
            stillOpen = form->isVisible();
            if (stillOpen)
                form->reject();
        });
        QCOMPARE(qt.SelectLanguageFile(), QStringLiteral("francais.lng"));
        QVERIFY(!stillOpen);
    }

    void selectLangWithoutLanguageFiles()
    {
        QTemporaryDir dir;
        TFormSelectLang form(Folder(dir));
        // An empty folder gives an empty list and no chosen file.
        QCOMPARE(Named<QListWidget>(form, "ListBoxLng")->count(), 0);
        QVERIFY(form.SelectedFileName().isEmpty());
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("lgFile");
        QTest::addColumn<QString>("checked");
        // The check matches LgFile ignoring letter case, and a name with no file behind it checks
        // nothing.
        QTest::newRow("same name") << "deutsch.lng"
                                   << "deutsch.lng";
        QTest::newRow("letter case of a to z ignored") << "DEUTSCH.Lng"
                                                       << "deutsch.lng";
        QTest::newRow("no such file") << "english.lng"
                                      << "";
    }
    void menuEntries()
    {
        QFETCH(QString, lgFile);
        QFETCH(QString, checked);
        const auto dir = MakeProgramFolder();
        QMenu menuSprache;
        ProgramState state;
        state.LgFile = lgFile;
        // The menu fills menuSprache with its entries when it is constructed, from the given
        // folder.
        LanguageMenu menu(&menuSprache, state, Folder(*dir));
        QVERIFY(menuSprache.menuAction()->isVisible());
        // One checkable entry per language file, all in one exclusive group, so at most one is
        // checked.
        QCOMPARE(menuSprache.actions().size(), 3);
        QSet<QString> entries;
        QStringList checkedFiles;
        for (QAction* a : menuSprache.actions()) {
            // Text and status tip are compared together: the text is the language name, or the
            // file name when there is none, and the tip is the file name.
            entries << a->text() + QLatin1Char('|') + a->statusTip();
            QVERIFY(a->isCheckable());
            QCOMPARE(a->actionGroup(), menu.Group());
            if (a->isChecked())
                checkedFiles << a->statusTip();
        }
        QVERIFY(menu.Group()->isExclusive());
        QCOMPARE(entries, (QSet<QString>{"Deutsch|deutsch.lng", "Fran&çais|francais.lng", "ohne.lng|ohne.lng"}));
        QCOMPARE(checkedFiles, checked.isEmpty() ? QStringList() : QStringList{checked});
        // Building the menu reads LgFile but leaves it as given, even when its letter case differs
        // from the file's.
        QCOMPARE(state.LgFile, lgFile);
    }

    void menuHiddenWithoutLanguageFiles()
    {
        QTemporaryDir dir;
        QMenu menuSprache;
        ProgramState state;
        LanguageMenu menu(&menuSprache, state, Folder(dir));
        QVERIFY(!menuSprache.menuAction()->isVisible());
        QVERIFY(menuSprache.actions().isEmpty());
    }

    void choosingALanguage()
    {
        const auto dir = MakeProgramFolder();
        // Opens deutsch.lng so the test can show later that choosing another language leaves the
        // active file alone.
        OpenLanguageFile(dir->filePath(QStringLiteral("deutsch.lng")));
        QMenu menuSprache;
        ProgramState state;
        state.LgFile = QStringLiteral("deutsch.lng");
        LanguageMenu menu(&menuSprache, state, Folder(*dir));

        // As the menu delivers it.
        ItemFor(menu, QStringLiteral("francais.lng"))->trigger();
        QCOMPARE(state.LgFile, QStringLiteral("francais.lng"));
        QVERIFY(ItemFor(menu, QStringLiteral("francais.lng"))->isChecked());
        QVERIFY(!ItemFor(menu, QStringLiteral("deutsch.lng"))->isChecked());
        // Exactly one information message, with no title and only OK; the language name is shown
        // without its ampersand, Fran&çais becoming Français.
        QCOMPARE(m_host.messages.size(), 1);
        const RecordingDialogHost::Message& m = m_host.messages.first();
        QVERIFY(m.title.isEmpty());
        QCOMPARE(m.type, mtInformation);
        QCOMPARE(m.buttons, MsgButtons({mbOK}));
        QCOMPARE(m.message, QStringLiteral("Sie haben die Sprache Français gewählt. Diese Einstellung wird beim "
                                           "nächsten Start wirksam."));
        // Takes effect at the next start only.
        QCOMPARE(ActiveLanguageFile().FileName(), dir->filePath(QStringLiteral("deutsch.lng")));

        // The checked entry again: nothing happens.
        state.LgFile = QStringLiteral("marker");
        // LgFile now holds a marker, so any write by a repeated choice of the checked entry would
        // show; neither triggering it nor a direct LanguageItemClick may change it or add a
        // message.
        ItemFor(menu, QStringLiteral("francais.lng"))->trigger();
        menu.LanguageItemClick(ItemFor(menu, QStringLiteral("francais.lng")));
        QCOMPARE(m_host.messages.size(), 1);
        QCOMPARE(state.LgFile, QStringLiteral("marker"));
        QVERIFY(ItemFor(menu, QStringLiteral("francais.lng"))->isChecked());

        // Called directly on another entry.
        menu.LanguageItemClick(ItemFor(menu, QStringLiteral("ohne.lng")));
        // A direct call on another entry acts like a menu choice: state, check marks and a second
        // message.
        QCOMPARE(state.LgFile, QStringLiteral("ohne.lng"));
        QVERIFY(ItemFor(menu, QStringLiteral("ohne.lng"))->isChecked());
        QVERIFY(!ItemFor(menu, QStringLiteral("francais.lng"))->isChecked());
        QCOMPARE(m_host.messages.size(), 2);
        // For an entry without a language name the message names the file instead.
        QVERIFY(m_host.messages.last().message.startsWith(QStringLiteral("Sie haben die Sprache ohne.lng gewählt.")));
    }

    void choosingMessageIsTranslated()
    {
        QTemporaryDir dir;
        // The active file supplies ChooseLg in its Main section with two placeholders, to see how
        // many of them are filled.
        QVERIFY(TestFiles::WriteFile(
            dir.filePath(QStringLiteral("english.lng")),
            "[LangOptions]\r\nLanguageName=English\r\n[Main]\r\nChooseLg=You chose %s; %s stays.\r\n\r\n"));
        QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral("other.lng")), LanguageFileText("Other")));
        OpenLanguageFile(dir.filePath(QStringLiteral("english.lng")));
        QMenu menuSprache;
        ProgramState state;
        state.LgFile = QStringLiteral("english.lng");
        LanguageMenu menu(&menuSprache, state, Folder(dir));
        ItemFor(menu, QStringLiteral("other.lng"))->trigger();
        QCOMPARE(m_host.messages.size(), 1);
        // Only the first placeholder is filled.
        QCOMPARE(m_host.messages.first().message, QStringLiteral("You chose Other; %s stays."));
    }

    void adjustFormCaption_data()
    {
        QTest::addColumn<QByteArray>("languageFile");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("keeps");
        // The byte arrays give their length because they contain zero bytes, which would otherwise
        // end the text early.
        QTest::newRow("UTF-16 LE file") << QByteArray("\xFF\xFE[\0A\0]\0", 8) << true << true;
        QTest::newRow("UTF-16 BE file") << QByteArray("\xFE\xFF\0[\0A\0]", 8) << true << true;
        // Only UTF-16 files of either byte order keep the caption component; an 8-bit file and a
        // UTF-8 file with its mark both lose it, and with no language file at all it is kept.
        QTest::newRow("8-bit file") << QByteArray("[A]\r\n\r\n") << true << false;
        QTest::newRow("UTF-8 file with mark") << QByteArray("\xEF\xBB\xBF[A]\r\n\r\n") << true << false;
        QTest::newRow("no language file") << QByteArray() << false << true;
    }
    void adjustFormCaption()
    {
        QFETCH(QByteArray, languageFile);
        QFETCH(bool, open);
        QFETCH(bool, keeps);
        QTemporaryDir dir;
        if (open) {
            QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral("x.lng")), languageFile));
            OpenLanguageFile(dir.filePath(QStringLiteral("x.lng")));
        } else {
            // missing.lng is never written, which gives the case with no language file.
            OpenLanguageFile(dir.filePath(QStringLiteral("missing.lng")));
        }
        QWidget form;
        // The component is parented to the form, which owns and deletes it.
        new ElFormCaption(&form);
        AdjustFormCaption(&form);
        // Searched both by object name and through FindFormCaption, and both must agree with
        // keeps.
        QCOMPARE(form.findChild<QObject*>(QStringLiteral("ElFormCaption")) != nullptr, keeps);
        QCOMPARE(FindFormCaption(&form) != nullptr, keeps);

        // SetFormCaption always sets the window title, and also the component's caption when one
        // is present.
        SetFormCaption(&form, QStringLiteral("Übersetzter Titel"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Übersetzter Titel"));
        if (keeps)
            QCOMPARE(FindFormCaption(&form)->Caption(), QStringLiteral("Übersetzter Titel"));
    }
};

KALVINORA_TEST_MAIN(TestLanguageMenu)
#include "TestLanguageMenu.moc"
