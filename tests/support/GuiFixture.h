#pragma once

#include "support/RecordingDialogHost.h"

#include "core/DialogHost.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>

// What a GUI test works with: the recording dialog host in place of real
// message boxes, and the widgets of a window or dialog found by their object
// names, as a user's tools would find them (no test reaches into a widget
// class's members). Each test runs with fresh settings in its own scratch
// folder (TestEnvironment).

// The child of root of type T named name. A missing one raises, so that the
// test fails naming it rather than crashing.
template <class T>
T* Named(const QObject& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no widget \"") + name + "\" in " + root.objectName().toStdString());
    return found;
}

// The open top-level window or dialog of type T named name.
template <class T>
T* TopLevelNamed(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && widget->objectName() == QLatin1String(name))
            return found;
    }
    throw std::runtime_error(std::string("no open window \"") + name + "\"");
}

// The recording dialog host, installed from Begin (a test's init) to End
// (its cleanup), fresh for every test.
class GuiFixture {
public:
    RecordingDialogHost host;

    void Begin()
    {
        m_scope.reset();
        host = RecordingDialogHost();
        m_scope = std::make_unique<ScopedDialogHost>(&host);
    }
    void End() { m_scope.reset(); }

private:
    std::unique_ptr<ScopedDialogHost> m_scope;
};
