#pragma once

#include <QString>
#include <QStringList>

// The protocol log protokoll.txt in the data folder: one time-stamped line
// per call while logging is switched on. The file keeps roughly its last
// thousand lines.

// The process-wide logging switch; off until the settings are loaded.
bool ProtocolEnabled();
void SetProtocolEnabled(bool enabled);

// Full path of the log file.
QString ProtocolFileName();

// Appends "timestamp - message". A failed write is swallowed; a log file that
// exists but cannot be read raises std::runtime_error to the caller.
void WriteProtocol(const QString& message);

// While one lives, the lines its thread logs are kept, each stamped with the
// time it was logged, instead of being written; captures nest. Work run side
// by side logs this way, so that the lines of one item stay together in the
// file, written once the item is done.
class ProtocolCapture {
public:
    ProtocolCapture();
    ~ProtocolCapture();
    ProtocolCapture(const ProtocolCapture&) = delete;
    ProtocolCapture& operator=(const ProtocolCapture&) = delete;

    // The lines kept so far; the capture starts empty again.
    QStringList Take();
    void Add(const QString& stampedLine) { m_lines << stampedLine; }

private:
    QStringList m_lines;
    ProtocolCapture* m_previous;
};

// Writes lines taken from a capture to the file, in their order, with their
// own stamps (whatever capture the thread has open).
void WriteCapturedProtocol(const QStringList& lines);
