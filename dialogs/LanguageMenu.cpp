/*
 * Fills a language submenu with one checkable entry per language file found in the program data
 * folder. The entry whose file name matches the stored one, ignoring ASCII case, starts checked.
 * Choosing another entry stores its file name in ProgramState.LgFile and tells the user it takes
 * effect at the next start. With no files the submenu is hidden.
 */
#include "dialogs/LanguageMenu.h"

#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/ProgramState.h"
#include "core/Tools.h"
#include "platform/SystemPaths.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// Letter case is ignored for a to z only, the way the stored name was typed.
QString AsciiLower(const QString& text)
{
    // Only A to Z change; other letters, such as "Ä", stay as they are, so "Ä.LNG" and "ä.lng" do
    // not match.
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    }
    return out;
}

}  // namespace

LanguageMenu::LanguageMenu(QMenu* menuSprache, ProgramState& state, const QString& folder)
    : QObject(menuSprache), m_state(state)
{
    const QList<LanguageChoice> files = FindLanguageFiles(folder);
    if (files.isEmpty()) {
        // No group is created on this path, so Items returns an empty list.
        menuSprache->menuAction()->setVisible(false);
        return;
    }
    // An exclusive group keeps a single entry checked, and its triggered signal is the one
    // connection for all entries.
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    const QString current = AsciiLower(m_state.LgFile);
    for (const LanguageChoice& file : files) {
        auto* item = new QAction(file.languageName, m_group);
        // The status tip carries the file name that LanguageItemClick later stores in LgFile.
        item->setStatusTip(file.fileName);
        item->setCheckable(true);
        if (AsciiLower(file.fileName) == current) {
            item->setChecked(true);
            // m_checked stays null when no file matches, so the first click on any entry counts as
            // a change.
            m_checked = item;
        }
        menuSprache->addAction(item);
    }
    connect(m_group, &QActionGroup::triggered, this, &LanguageMenu::LanguageItemClick);
}

// Empty when no language files were found.
QList<QAction*> LanguageMenu::Items() const { return m_group ? m_group->actions() : QList<QAction*>(); }

void LanguageMenu::LanguageItemClick(QAction* item)
{
    // A menu click has already checked the entry: what counts is whether
    // it was the checked one before.
    if (!item || item == m_checked)
        return;
    item->setChecked(true);
    m_checked = item;
    // Only the stored name changes here; the running program keeps its current texts.
    m_state.LgFile = item->statusTip();
    QString caption = item->text();
    // Access-key ampersands are dropped so the name reads plainly in the message.
    caption.remove(QLatin1Char('&'));
    MessageDlg(QString(),
               FillPlaceholders(LangString("Main", "ChooseLg",
                                           "Sie haben die Sprache %s gewählt. Diese Einstellung wird beim nächsten "
                                           "Start wirksam."),
                                {caption}),
               mtInformation, MsgButtons({mbOK}));
}

LanguageMenu* BuildLanguageMenu(QMenu* menuSprache, ProgramState& state)
{
    // The menu object is parented to the submenu and goes with it.
    return new LanguageMenu(menuSprache, state, platform::ProgramDataFolder());
}
