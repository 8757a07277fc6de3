#pragma once

#include "support/RecordingDialogHost.h"

#include "core/DialogHost.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

class QComboBox;
class QTreeView;
class TFormMainPDF;

// What a GUI test works with: fresh settings, the recording dialog host in
// place of real message boxes, and the widgets of a window or dialog found
// by their object names, as a user's tools would find them (no test reaches
// into a widget class's members). Each test program runs in its own scratch
// folder (TestEnvironment); GuiFixture gives every test of it a clean start.

// The child of root of type T named name. A missing one raises, so that the
// test fails naming it rather than crashing.
template <class T> T* Named(const QObject& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no widget \"") + name + "\" in " + root.objectName().toStdString());
    return found;
}

// The open top-level window or dialog of type T named name.
template <class T> T* TopLevelNamed(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && widget->objectName() == QLatin1String(name))
            return found;
    }
    throw std::runtime_error(std::string("no open window \"") + name + "\"");
}

// Runs action on the next modal window of type T as soon as it is shown, the
// way a user answers a dialog that the code under test opens and waits for.
// A dialog the action leaves open is closed after five seconds, so that a
// failing test ends instead of waiting for ever.
template <class T = QWidget> void WhenModal(std::type_identity_t<std::function<void(T*)>> action)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [action, attempt] {
        auto* shown = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible()) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        action(shown);
        if (auto* dialog = qobject_cast<QDialog*>(shown)) {
            QTimer::singleShot(5000, dialog, [dialog] {
                if (dialog->isVisible())
                    dialog->done(0);
            });
        }
    };
    QTimer::singleShot(0, *attempt);
}

// Selects the rows of a file list showing the given names, as a person does
// with the Ctrl key held.
void SelectFiles(QTreeView* list, const QStringList& names);

// Shows the main window, opens folder in its browser and, once the list
// shows exactly the files of names, selects them as a person does.
void ShowWithFilesSelected(TFormMainPDF& window, const QString& folder, const QStringList& names);

// Chooses the entry of combo that starts with text the way a user does with
// the keyboard: to the top, then down to it.
void ChooseWithKeys(QComboBox* combo, const QString& text);

// The base of every GUI test class: before each test the program's own
// settings file in the scratch data folder is removed (the file of the run),
// the built-in texts are active and a fresh recording dialog host is
// installed; after it the host is removed again. A test class adds set-up of
// its own in SetUp and TearDown, not in slots named init or cleanup.
class GuiFixture : public QObject {
    Q_OBJECT

public:
    // The settings file the program reads and writes during a test.
    static QString SettingsFile();

protected:
    virtual void SetUp() {}
    virtual void TearDown() {}

    RecordingDialogHost m_host;

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<ScopedDialogHost> m_scope;
};
