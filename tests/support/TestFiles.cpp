/*
 * Small file helpers for tests: writing whole files, optionally with a set modification time or as
 * an owner-only executable, reading them back, and reading the protocol log as bare messages.
 */
#include "support/TestFiles.h"

#include "core/Protocol.h"

#include <QFile>

namespace TestFiles {

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

bool WriteFile(const QString& path, const QByteArray& data, const QDateTime& modified)
{
    QFile f(path);
    // The flush sends buffered data before the time is set; data written afterwards would change
    // the modification time again.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush())
        return false;
    return f.setFileTime(modified, QFileDevice::FileModificationTime);
}

bool WriteProgram(const QString& path, const QByteArray& script)
{
    // setPermissions replaces all permission bits, so the result is readable, writable and
    // runnable by its owner only.
    return WriteFile(path, script)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("<missing>");
}

QStringList LogMessages()
{
    QFile log(ProtocolFileName());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // A line such as "12:00:01 - Started" yields "Started"; a line without " - " is kept whole,
    // and "\r" is dropped so CRLF logs match too.
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).remove('\r');
        if (text.isEmpty())
            continue;
        const qsizetype sep = text.indexOf(QLatin1String(" - "));
        out << (sep < 0 ? text : text.mid(sep + 3));
    }
    return out;
}

}  // namespace TestFiles
