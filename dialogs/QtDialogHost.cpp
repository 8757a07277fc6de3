/*
 * Answers the program's dialog requests with Qt dialogs placed over the current owner window. Each
 * request builds a modal dialog on the stack, runs it and returns its result, so nothing is kept
 * between calls.
 */
#include "dialogs/QtDialogHost.h"

#include "core/LocaleLanguage.h"
#include "dialogs/Passworteingabe.h"
#include "dialogs/PromptDialog.h"
#include "dialogs/TFormSelectLang.h"
#include "platform/SystemPaths.h"

#include <QApplication>

QWidget* QtDialogHost::Owner() const
{
    // Without a main window, dialogs open with no parent.
    if (!m_mainWindow)
        return nullptr;
    // A modal dialog of the main window (the options, say) stays below
    // what it asks.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_mainWindow.data())
        return modal;
    return m_mainWindow;
}

int QtDialogHost::ShowMessage(const MessageRequest& request)
{
    PromptDialog box(request, Owner());
    // The message box takes the main window's font so its text matches the rest of the program.
    if (m_mainWindow)
        box.setFont(m_mainWindow->font());
    return box.Run();
}

bool QtDialogHost::InputPassword(const QString& description, QString& password, bool& save)
{
    return TFormInputPasswort::InputPassword(Owner(), description, password, save);
}

bool QtDialogHost::RepeatPassword(const QString& description, QString& password)
{
    return TFormInputPasswort::RepeatPassword(Owner(), description, password);
}

QString QtDialogHost::SelectLanguageFile()
{
    TFormSelectLang form(platform::ProgramDataFolder(), Owner());
    form.Preselect(LocaleLanguageFile());
    // The result of exec is ignored because closing the form counts as OK; the selection is read
    // either way.
    form.exec();
    return form.SelectedFileName();
}
