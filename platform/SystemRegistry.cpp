#include "platform/SystemRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <optional>

namespace {

QString RunAndRead(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAll());
}

// Every Ghostscript console program on this machine: on PATH and in the
// usual folders, each file once.
QStringList FindGhostscriptPrograms()
{
    // The usual folders come first, so that a program reached both through
    // them and through a linked folder on PATH (/bin on a merged /usr) is
    // listed under its usual name.
    QStringList candidates{QStringLiteral("/usr/bin/gs"), QStringLiteral("/usr/local/bin/gs")};
    for (const QFileInfo& opt : QDir(QStringLiteral("/opt")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << opt.absoluteFilePath() + QStringLiteral("/bin/gs");
    for (const QString& dir : QString::fromLocal8Bit(qgetenv("PATH")).split(':', Qt::SkipEmptyParts))
        candidates << QDir(dir).absoluteFilePath(QStringLiteral("gs"));

    QStringList found;
    QSet<QString> seen;
    for (const QString& c : candidates) {
        const QFileInfo info(c);
        if (!info.isFile() || !info.isExecutable())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        found << info.absoluteFilePath();
    }
    return found;
}

// A version as Ghostscript gives it ("10.00.0"): the major and the minor.
const QRegularExpression& VersionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)"));
    return pattern;
}

// What a Ghostscript program says about itself.
struct GhostscriptAnswer {
    QString version;  // "10.00.0"
    QString branch;  // "GPL", "AFPL" or "GNU"
};

std::optional<GhostscriptAnswer> AskGhostscript(const QString& program)
{
    const QString version = RunAndRead(program, {QStringLiteral("--version")}).trimmed();
    if (!VersionPattern().match(version).hasMatch())
        return std::nullopt;
    // The product line names the branch: "GPL Ghostscript 10.00.0 (2022-09-21)".
    const QString help = RunAndRead(program, {QStringLiteral("--help")});
    GhostscriptAnswer answer{version, QStringLiteral("GPL")};
    static const QRegularExpression productPattern(QStringLiteral("^(AFPL|GNU|GPL)\\b[^\\n]*Ghostscript"),
                                                   QRegularExpression::MultilineOption);
    if (const auto m = productPattern.match(help); m.hasMatch())
        answer.branch = m.captured(1);
    return answer;
}

// What identifies one program file: a program that is replaced or updated
// changes its size or its modification time.
struct ProgramStamp {
    qint64 size = -1;
    qint64 modified = 0;  // milliseconds since the epoch

    static ProgramStamp Of(const QString& program)
    {
        const QFileInfo info(program);
        return {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    bool operator==(const ProgramStamp&) const = default;
};

// The answers kept from earlier starts, by program path.
class VersionCache {
public:
    explicit VersionCache(const QString& file) : m_file(file) { Read(); }

    std::optional<GhostscriptAnswer> Find(const QString& program, const ProgramStamp& stamp) const
    {
        const auto it = m_entries.constFind(program);
        if (it == m_entries.constEnd() || !(it->stamp == stamp))
            return std::nullopt;
        return it->answer;
    }

    void Put(const QString& program, const ProgramStamp& stamp, const GhostscriptAnswer& answer)
    {
        m_entries.insert(program, Entry{stamp, answer});
        m_changed = true;
    }

    // Keeps only the programs found this time, and writes the file when
    // anything has changed. A cache that cannot be written only costs the
    // next start its questions.
    void Save(const QStringList& programs)
    {
        if (m_file.isEmpty())
            return;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (programs.contains(it.key())) {
                ++it;
            } else {
                it = m_entries.erase(it);
                m_changed = true;
            }
        }
        if (!m_changed)
            return;
        QJsonArray list;
        for (const QString& program : programs) {
            const auto it = m_entries.constFind(program);
            if (it == m_entries.constEnd())
                continue;
            list.append(QJsonObject{{QStringLiteral("path"), program},
                                    {QStringLiteral("size"), QString::number(it->stamp.size)},
                                    {QStringLiteral("modified"), QString::number(it->stamp.modified)},
                                    {QStringLiteral("version"), it->answer.version},
                                    {QStringLiteral("branch"), it->answer.branch}});
        }
        const QJsonObject root{{QStringLiteral("format"), kFormat}, {QStringLiteral("programs"), list}};
        QSaveFile out(m_file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
            out.commit();
        }
    }

private:
    static constexpr int kFormat = 1;

    struct Entry {
        ProgramStamp stamp;
        GhostscriptAnswer answer;
    };

    // Anything not exactly as written is left out; a file that cannot be
    // parsed at all counts as empty.
    void Read()
    {
        if (m_file.isEmpty())
            return;
        QFile in(m_file);
        if (!in.open(QIODevice::ReadOnly))
            return;
        const QJsonDocument document = QJsonDocument::fromJson(in.read(1 << 20));
        if (!document.isObject() || document.object().value(QStringLiteral("format")).toInt() != kFormat) {
            m_changed = true;
            return;
        }
        static const QRegularExpression branchPattern(QStringLiteral("^(AFPL|GNU|GPL)$"));
        for (const QJsonValue& value : document.object().value(QStringLiteral("programs")).toArray()) {
            const QJsonObject o = value.toObject();
            bool sizeOk = false;
            bool modifiedOk = false;
            const QString path = o.value(QStringLiteral("path")).toString();
            const ProgramStamp stamp{o.value(QStringLiteral("size")).toString().toLongLong(&sizeOk),
                                     o.value(QStringLiteral("modified")).toString().toLongLong(&modifiedOk)};
            const GhostscriptAnswer answer{o.value(QStringLiteral("version")).toString(),
                                           o.value(QStringLiteral("branch")).toString()};
            if (path.isEmpty() || !sizeOk || !modifiedOk || !VersionPattern().match(answer.version).hasMatch()
                || !branchPattern.match(answer.branch).hasMatch()) {
                m_changed = true;
                continue;
            }
            m_entries.insert(path, Entry{stamp, answer});
        }
    }

    QString m_file;
    QHash<QString, Entry> m_entries;
    bool m_changed = false;
};

void AddGhostscript(MemoryRegistry& registry, const QString& program, VersionCache& cache)
{
    const ProgramStamp stamp = ProgramStamp::Of(program);
    std::optional<GhostscriptAnswer> answer = cache.Find(program, stamp);
    if (!answer) {
        answer = AskGhostscript(program);
        if (!answer)
            return;
        // The program may have changed while it was asked: then its answer
        // is used this once, but not kept.
        if (ProgramStamp::Of(program) == stamp)
            cache.Put(program, stamp, *answer);
    }
    const auto v = VersionPattern().match(answer->version);
    const QString key =
        QStringLiteral("SOFTWARE\\%1 Ghostscript\\%2.%3").arg(answer->branch, v.captured(1), v.captured(2));
    const QString folder = QFileInfo(program).absolutePath();
    registry.SetString(RegistryRoot::LocalMachine, key, QStringLiteral("GS_DLL"), folder + QStringLiteral("/libgs.so"));
}

QString& CacheFileSetting()
{
    static QString file;
    return file;
}

bool OfficeInstalled()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return true;
    return QFileInfo(QStringLiteral("/usr/lib/libreoffice/program/soffice")).isExecutable();
}

}  // namespace

std::shared_ptr<MemoryRegistry> SystemRegistry::Build() { return Build(CacheFileSetting()); }

std::shared_ptr<MemoryRegistry> SystemRegistry::Build(const QString& cacheFile)
{
    auto registry = std::make_shared<MemoryRegistry>();
    VersionCache cache(cacheFile);
    const QStringList programs = FindGhostscriptPrograms();
    for (const QString& program : programs)
        AddGhostscript(*registry, program, cache);
    cache.Save(programs);
    // The office backend opens every Word format the program converts; it
    // registers as the newest Word generation the program knows.
    if (OfficeInstalled())
        registry->SetString(RegistryRoot::ClassesRoot, QStringLiteral("Word.Application\\CurVer"), QString(),
                            QStringLiteral("Word.Application.12"));
    return registry;
}

void SystemRegistry::SetVersionCacheFile(const QString& cacheFile) { CacheFileSetting() = cacheFile; }

QString SystemRegistry::VersionCacheFile() { return CacheFileSetting(); }
