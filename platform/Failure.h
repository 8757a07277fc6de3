#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// What went wrong, told as facts. The layers below the engine raise only
// Failure (and JobStopped for a job that was ended); the engine puts it
// into words through the language file (ExceptionText), so that every user
// reads it in the program's language.
enum class FailureKind {
    NotFound,  // file (or folder) does not exist
    IsFolder,  // file is a folder where a document was expected
    CannotCreate,  // file cannot be created; detail: the system's reason
    CannotRead,  // file cannot be read; detail: the system's reason
    CannotWrite,  // file cannot be written; detail: the system's reason
    ReadOnly,  // file is read-only, so it is not replaced
    NotPrivate,  // the folder file cannot be made the user's alone; detail: the system's reason
    EmptyFile,  // file is empty, so it is no document
    NotADocument,  // the office cannot read file
    NotAWordDocument,  // the office reads file only as plain text
    NotATextDocument,  // file opened, but it is no text document
    CannotOpen,  // the office could not open file
    NotInstalled,  // the program file is not installed
    CannotStart,  // the program file cannot be started; detail: the reason
    TimedOut,  // the program file did not finish; detail: the seconds
    ToolFailed,  // the program file failed; detail: its exit status and own message
    NoOutput,  // the program file wrote no output
    OfficeClosed,  // the office was closed meanwhile
    OfficeNoAnswer,  // the office did not answer; detail: the seconds
    OfficeEnded,  // the office ended unexpectedly; detail: its exit status
    OfficeMessage,  // the office refused; detail: its own message
    NotConnected,  // no document application is connected (none was chosen, or it gave none)
    PrinterBusy,  // the printer file is printing another document already
    NoPrinterPort,  // the printer file has no output file set
    NotPrinting,  // the printer was asked to draw outside a document
    NoPixels,  // the picture has no pixels
    Unsupported,  // the program asked for something this part cannot do; detail: what
};

class Failure : public std::runtime_error {
public:
    Failure(FailureKind kind, const QString& file, const QString& detail = QString());

    FailureKind Kind() const { return m_kind; }
    const QString& File() const { return m_file; }
    const QString& Detail() const { return m_detail; }

private:
    FailureKind m_kind;
    QString m_file;
    QString m_detail;
};

// The failure as the log (and a developer) reads it, in English; what()
// returns the same. Users read the text of the language file instead.
QString FailureLogText(FailureKind kind, const QString& file, const QString& detail);

}  // namespace platform
