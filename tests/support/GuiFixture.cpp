/*
 * Helpers that drive the main window and its widgets the way a user does, through QTest mouse
 * clicks and key presses, and the fixture's per-test set-up and tear-down. Before each test, init
 * drops any leftover dialog host scope, deletes the settings file and points the program at it,
 * and restores the built-in texts. It then installs a fresh recording host and only after that
 * calls SetUp. cleanup runs TearDown first and then undoes the host and the texts.
 */
#include "support/GuiFixture.h"

#include "app/FileBrowser.h"
#include "app/TFormMainPDF.h"
#include "core/LanguageFile.h"
#include "core/Settings.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QTreeView>

void SelectFiles(QTreeView* list, const QStringList& names)
{
    for (const QString& name : names) {
        // The search starts at row 0 of column 0 and stops at the first exact match of the shown
        // text, so a name that only begins another file's name does not count.
        const QModelIndexList hits =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(name));
        // A click with Ctrl held adds the row to the selection instead of replacing it, so each
        // name adds one row to those before it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(hits.first()).center());
    }
}

void ShowWithFilesSelected(TFormMainPDF& window, const QString& folder, const QStringList& names)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.Browser()->BrowseTo(folder));
    // The list may fill after BrowseTo returns, so this polls until the row count equals the
    // number of names, which means the folder must hold exactly those files.
    QTRY_COMPARE(window.Browser()->ListView()->model()->rowCount(), int(names.size()));
    SelectFiles(window.Browser()->ListView(), names);
}

void ChooseWithKeys(QComboBox* combo, const QString& text)
{
    // The first entry that begins with text; with entries "Letter" and "Legal", text "Le" gives
    // index 0.
    const int target = combo->findText(text, Qt::MatchStartsWith);
    QVERIFY2(target >= 0, qPrintable(text));
    combo->setFocus();
    // Home puts the combo on index 0, so target presses of Down reach the entry; for target 2 that
    // is two presses.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), target);
}

QString GuiFixture::SettingsFile() { return GetDataFolder() + QStringLiteral("settings.ini"); }

void GuiFixture::init()
{
    // Resetting here runs the old scope's destructor before the new scope is constructed;
    // assigning at the make_unique line alone would construct the new one first.
    m_scope.reset();
    QFile::remove(SettingsFile());
    SettingsFileName() = SettingsFile();
    ActiveLanguageFile() = LanguageFile();
    // A fresh host drops answers queued and records made by the previous test.
    m_host = RecordingDialogHost();
    m_scope = std::make_unique<ScopedDialogHost>(&m_host);
    SetUp();
}

void GuiFixture::cleanup()
{
    TearDown();
    m_scope.reset();
    // Restoring the built-in texts after the test keeps a language loaded by it from reaching the
    // next test.
    ActiveLanguageFile() = LanguageFile();
}
