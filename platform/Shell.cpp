#include "platform/Shell.h"

#include "platform/ChildProcess.h"

#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

namespace platform {

namespace {

// Whether a trashed item landed in a trash folder: "files" inside the home
// trash ("Trash"), or inside a volume's ".Trash-<uid>" or ".Trash/<uid>".
bool IsInTrash(const QString& pathInTrash)
{
    const QFileInfo item(pathInTrash);
    if (!item.isAbsolute())
        return false;
    QDir trash = item.dir();
    if (trash.dirName() != QLatin1String("files") || !trash.cdUp())
        return false;
    const QString uid = QString::number(::getuid());
    const QString name = trash.dirName();
    if (name == QLatin1String("Trash") || name == QStringLiteral(".Trash-") + uid)
        return true;
    return name == uid && trash.cdUp() && trash.dirName() == QLatin1String(".Trash");
}

}  // namespace

bool MoveFilesToTrash(const QStringList& files)
{
    bool all = true;
    for (const QString& f : files) {
        QString inTrash;
        const QString strayFiles = QDir::current().absoluteFilePath(QStringLiteral("files"));
        const QString strayInfo = QDir::current().absoluteFilePath(QStringLiteral("info"));
        const bool hadFiles = QFileInfo::exists(strayFiles), hadInfo = QFileInfo::exists(strayInfo);
        if (!QFile::moveToTrash(f, &inTrash)) {
            all = false;
            continue;
        }
        // When no trash folder can be set up, Qt (6.4) moves the item into
        // "files" of the current folder and still reports success: put it
        // back where the user left it, with its trash record.
        if (!IsInTrash(inTrash)) {
            const QFileInfo moved(inTrash);
            QDir().rename(moved.absoluteFilePath(), f);
            QFile::remove(moved.absolutePath() + QStringLiteral("/../info/") + moved.fileName()
                          + QStringLiteral(".trashinfo"));
            // The folders it made for that go too; rmdir leaves anything
            // that holds something.
            if (!hadFiles)
                QDir().rmdir(strayFiles);
            if (!hadInfo)
                QDir().rmdir(strayInfo);
            all = false;
        }
    }
    return all;
}

bool OpenWithDefaultProgram(const QString& fileOrUrl)
{
    QUrl url = QUrl::fromUserInput(fileOrUrl, QString(), QUrl::AssumeLocalFile);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    // xdg-open answers with a non-zero status when no program handles the
    // type; it is asked directly so that the answer can be returned.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        if (url.isLocalFile()) {
            QProcess probe;
            probe.start(QStringLiteral("xdg-mime"),
                        {QStringLiteral("query"), QStringLiteral("filetype"), url.toLocalFile()});
            if (probe.waitForFinished(5000) && probe.exitCode() == 0) {
                const QByteArray type = probe.readAllStandardOutput().trimmed();
                QProcess handler;
                handler.start(QStringLiteral("xdg-mime"),
                              {QStringLiteral("query"), QStringLiteral("default"), QString::fromUtf8(type)});
                if (handler.waitForFinished(5000) && handler.readAllStandardOutput().trimmed().isEmpty())
                    return false;
            }
        }
        return QProcess::startDetached(xdgOpen, {url.toString()});
    }
    return QDesktopServices::openUrl(url);
}

bool RunAndWait(const QString& program, const QStringList& arguments, int* exitCode, QByteArray* output)
{
    ChildOutcome outcome = RunChild(program, arguments);
    if (outcome.end == ChildEnd::NotStarted)
        return false;
    if (exitCode)
        *exitCode = outcome.end == ChildEnd::Exited ? outcome.exitCode : -1;
    if (output)
        *output = std::move(outcome.output);
    return true;
}

bool StartDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

}  // namespace platform
