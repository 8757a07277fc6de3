#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Small file helpers shared by the tests.
namespace TestFiles {

// Writes data as the whole file; false when it cannot be written.
bool WriteFile(const QString& path, const QByteArray& data);
// The same, and gives the file the modification time modified.
bool WriteFile(const QString& path, const QByteArray& data, const QDateTime& modified);

// Writes a script (or any program) that its owner may run; false when it
// cannot be written or made executable.
bool WriteProgram(const QString& path, const QByteArray& script);

// The whole file; a file that cannot be read gives "<missing>", which no
// expected contents equal (an empty file is not mistaken for a missing one).
QByteArray ReadFile(const QString& path);

// The messages of the protocol log, without their time stamps.
QStringList LogMessages();

}  // namespace TestFiles
