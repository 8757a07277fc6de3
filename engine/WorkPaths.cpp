#include "engine/WorkPaths.h"

#include "core/LanguageFile.h"
#include "core/OwnFiles.h"
#include "core/PathAliases.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"

#include <QFileInfo>

namespace {

const QChar kEuro(0x20AC);

struct SplitPath {
    QString dir;  // with trailing "/" (empty when the path has none)
    QString name;
};

SplitPath Split(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QString(), path};
    return {path.left(slash + 1), path.mid(slash + 1)};
}

QString WithDelimiter(const QString& dir) { return dir.endsWith('/') ? dir : dir + '/'; }

QString RemoveChars(QString text, const QString& chars)
{
    for (QChar c : chars)
        text.remove(c);
    return text;
}

}  // namespace

QString WorkFilePath(const ProgramState& state, const QString& path)
{
    const SplitPath parts = Split(path);
    const QString removed = QStringLiteral(",=") + kEuro;
    const bool dirHasBadChars = parts.dir.contains(',') || parts.dir.contains('=') || parts.dir.contains(kEuro);
    const QString base = (state.UsePSDir || dirHasBadChars) ? state.PSDir : parts.dir;
    return WithDelimiter(base) + RemoveChars(parts.name, removed);
}

QString CheckPSPath(const ProgramState& state, const QString& path)
{
    const QString wanted = WorkFilePath(state, path);
    // The work file is always a new file of the program's own: a file of
    // that name (the user's own photo.ps beside photo.png, a file or link
    // planted in a shared work folder) is left alone and the next free name
    // taken, photo~1.ps and so on.
    const qsizetype dot = wanted.lastIndexOf('.');
    const bool hasSuffix = dot > wanted.lastIndexOf('/');
    QString reason;
    const QString result =
        CreateOwnFileFreeName(hasSuffix ? wanted.left(dot) : wanted, hasSuffix ? wanted.mid(dot) : QString(), &reason);
    if (result.isEmpty())
        throw ItemFailure(
            FillPlaceholders(LangString("Main", "NoWorkFile", "Die Arbeitsdatei %s kann nicht angelegt werden (%s)."),
                             {wanted, reason}));

    WriteProtocol(QStringLiteral("CheckPSPath1: ") + path);
    WriteProtocol(QStringLiteral("CheckPSPath UsePsDir ")
                  + (state.UsePSDir ? QStringLiteral("True") : QStringLiteral("False")));
    WriteProtocol(QStringLiteral("CheckPSPath2: ") + result);
    return result;
}

QString CheckOutPath(const ProgramState& state, const QString& path)
{
    const SplitPath parts = Split(path);
    const QString base = state.OutputDir.isEmpty() ? parts.dir : state.OutputDir;
    const QString result = WithDelimiter(base) + RemoveChars(parts.name, QStringLiteral("=") + kEuro);
    WriteProtocol(QStringLiteral("CheckOutPath1: ") + path);
    WriteProtocol(QStringLiteral("CheckOutPath2: ") + result);
    if (!state.OutputDir.isEmpty())
        WriteProtocol(QStringLiteral("CheckOutPath3: ") + state.OutputDir);
    return result;
}

QString ShortPath(const QString& path)
{
    if (!path.contains(' '))
        return path;
    const QFileInfo info(path);
    if (!info.exists())
        return path;

    const QString absolute = info.absoluteFilePath();
    const SplitPath parts = Split(absolute);
    // A file whose own name has no blank is reached through an alias of its
    // folder, so that renaming and deleting through the short form act on the
    // folder's real entries. Other paths get an alias of their own.
    if (!info.isDir() && !parts.name.contains(' ') && parts.dir.size() > 1) {
        const QString alias = MakePathAlias(parts.dir.chopped(1));
        return alias.isEmpty() ? path : alias + '/' + parts.name;
    }
    QString suffix;
    if (!info.isDir() && !info.suffix().isEmpty() && !info.suffix().contains(' '))
        suffix = '.' + info.suffix();
    const QString alias = MakePathAlias(absolute, suffix);
    return alias.isEmpty() ? path : alias;
}

void ReleaseShortPaths() { ReleasePathAliases(); }
