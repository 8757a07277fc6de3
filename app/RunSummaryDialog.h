#pragma once

#include "core/ProgramState.h"
#include "engine/ConversionRun.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// What a run in the window did, told once at its end: how many files were
// converted, which failed and why (all together), where the outputs are and
// whether they are encrypted, with buttons that open the output folder and,
// for a single output, the file. It does not block the window.
class RunSummaryDialog : public QDialog {
    Q_OBJECT
public:
    RunSummaryDialog(const ConversionReport& report, const ProgramState& state, QWidget* parent = nullptr);

    // How a folder or file is opened on the desktop.
    void SetOpener(std::function<void(const QString&)> opener) { m_open = std::move(opener); }

    // The folder holding every output, or empty text when they lie in
    // several folders (next to their inputs) or there is none.
    QString OutputFolder() const { return m_folder; }
    // The output when there is exactly one, else empty text.
    QString SingleOutput() const { return m_single; }

    QLabel* Text() const { return m_text; }
    QListWidget* Problems() const { return m_problems; }
    QPushButton* OpenFolderButton() const { return m_openFolder; }
    QPushButton* OpenFileButton() const { return m_openFile; }

private:
    QLabel* m_text = nullptr;
    QListWidget* m_problems = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_openFile = nullptr;
    QString m_folder;
    QString m_single;
    std::function<void(const QString&)> m_open;
};
