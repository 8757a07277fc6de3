#pragma once

#include <QString>

#include <stdexcept>

// The program's own failure: carries a finished, translated message.
class UniCodeException : public std::runtime_error {
public:
    explicit UniCodeException(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

namespace platform {
class Failure;
}

// The text of any failure as the user is shown it: a finished message as it
// is, the facts of a platform::Failure worded through the language file,
// anything else by its what().
QString ExceptionText(const std::exception& e);

// A failure below the engine in the program's language.
QString FailureText(const platform::Failure& failure);

// The conversion of one file failed (its picture could not be read, the
// document could not be opened, Ghostscript refused its PostScript). The run
// reports it with the file's name and goes on with the next file.
class ItemFailure : public UniCodeException {
public:
    using UniCodeException::UniCodeException;
};
