/*
 * Resolves the folders the program uses: the XDG data and config homes, a temporary folder, the
 * program's own file and folders, and the user's name. The home folder comes from HOME, with the
 * password database as a fallback. TempFolder, ProgramFolder and ProgramDataFolder end with "/" so
 * that names can be appended. The XDG folders come from cleanPath and carry no trailing slash.
 */
#include "platform/SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

QString& ProgramPathOverride()
{
    // Set by SetProgramFilePath; while it is empty there is no override.
    static QString path;
    return path;
}

QString HomeFolder()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = QString::fromLocal8Bit(pw->pw_dir);
    }
    return home;
}

QString XdgFolder(const char* variable, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid by the XDG rules and are ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = HomeFolder();
    // With no home folder the result is empty rather than a relative path.
    if (home.isEmpty())
        return {};
    // For example, HOME=/home/a/ with no XDG_DATA_HOME gives /home/a/.local/share.
    return QDir::cleanPath(home + "/" + fallbackBelowHome);
}

}  // namespace

QString UserDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

QString UserConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

QString TempFolder()
{
    QString t = QDir::tempPath();
    // A TMPDIR that names no folder would put temporary files into "/".
    if (t.isEmpty() || t == QLatin1String("/") || !QFileInfo(t).isDir())
        t = QStringLiteral("/tmp");
    if (!t.endsWith('/'))
        t += '/';
    return t;
}

QString ProgramFilePath()
{
    if (!ProgramPathOverride().isEmpty())
        return ProgramPathOverride();
    // Before a QCoreApplication exists, the /proc link to the running executable is resolved
    // instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void SetProgramFilePath(const QString& path) { ProgramPathOverride() = path; }

QString ProgramFolder()
{
    QString folder = QFileInfo(ProgramFilePath()).absolutePath();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString ProgramDataFolder()
{
    const QString folder = ProgramFolder();
    // The data folder is looked for at a fixed place relative to the program folder; when it is
    // not a folder, the program folder itself is used.
    const QString installed = QDir::cleanPath(folder + QStringLiteral(KALVINORA_DATA_FROM_BIN));
    if (QFileInfo(installed).isDir())
        return installed + '/';
    return folder;
}

QString UserName()
{
    // The password database entry comes first; USER is read only when it gives no name.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

}  // namespace platform
