/*
 * Keeps an INI file in memory as ordered sections of ordered key=value entries. The file is read
 * once when the object is made and written back only by UpdateFile. Sections are found through
 * m_index, a map from case-folded name to position in m_sections, which AddSection and
 * EraseSection keep in step. Keys are matched without regard to case by a linear walk. Typed reads
 * and writes are thin layers over ReadString and WriteString. A file refused when read leaves the
 * object empty and makes UpdateFile throw, so the file is not replaced.
 */
#include "core/TMyIniFile.h"

#include "core/Protocol.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "platform/Failure.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

TMyIniFile::TMyIniFile(const QString& fileName) : m_fileName(fileName) { Load(); }

void TMyIniFile::Load()
{
    QByteArray bytes;
    // On failure the object stays empty. A reason, when there is one, is logged and kept in
    // m_refusal for Refusal and UpdateFile.
    if (!ReadBoundedFile(m_fileName, kMaxFileSize, bytes, &m_refusal)) {
        if (!m_refusal.isEmpty())
            WriteProtocol(m_refusal);
        return;
    }
    Parse(bytes);
}

TMyIniFile::Section& TMyIniFile::AddSection(const QString& name)
{
    // The size before the append is exactly the position the new section takes.
    m_index.insert(name.toCaseFolded(), m_sections.size());
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

void TMyIniFile::Parse(const QByteArray& bytes)
{
    m_sections.clear();
    m_index.clear();
    const QString text = QString::fromUtf8(bytes);
    Section* current = nullptr;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A header repeated later, in any case, adds its entries to the first section of that
            // name.
            current = FindSection(name);
            if (!current)
                current = &AddSection(name);
            continue;
        }
        if (!current)
            continue;  // lines before the first section are dropped
        const qsizetype eq = line.indexOf('=');
        Entry e;
        // Comment lines are dropped, so UpdateFile does not write them back. A line without '=' is
        // kept as a key with an empty value. Key and value are trimmed, so surrounding spaces are
        // lost.
        if (eq < 0) {
            e.key = line;
        } else {
            e.key = line.left(eq).trimmed();
            e.value = line.mid(eq + 1).trimmed();
        }
        current->entries.append(e);
    }
}

const TMyIniFile::Section* TMyIniFile::FindSection(const QString& name) const
{
    const auto it = m_index.constFind(name.toCaseFolded());
    return it == m_index.constEnd() ? nullptr : &m_sections.at(*it);
}

TMyIniFile::Section* TMyIniFile::FindSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const TMyIniFile::Entry* TMyIniFile::FindEntry(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    for (const Entry& e : s->entries) {
        // With duplicate keys the first one wins, for reading and for WriteString alike.
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

int TMyIniFile::ParseInteger(const QString& text, bool* ok)
{
    // Hex is read as unsigned and cast to int, so "0xFFFFFFFF" gives −1. Empty text or a sign
    // fails here.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return int(text.mid(2).toUInt(ok, 16));
    return text.toInt(ok, 10);
}

// Reading and writing both use the default QLocale, so decimals are in its form.
double TMyIniFile::ParseFloat(const QString& text, bool* ok) { return QLocale().toDouble(text, ok); }

bool TMyIniFile::CanHold(const QString& section, const QString& key, const QString& value)
{
    // A line break in a name or value would split the line when the file is
    // read back.
    auto breaksLine = [](const QString& s) { return s.contains('\r') || s.contains('\n'); };
    // A key containing '=' would be cut at it when read back, and a blank key would not match
    // again.
    return !breaksLine(section) && !breaksLine(key) && !breaksLine(value) && !key.contains('=')
           && !key.trimmed().isEmpty() && !section.contains(']');
}

QString TMyIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Entry* e = FindEntry(section, key);
    return e ? e->value : def;
}

namespace {

// The stored text read as a number by parse; def when it is empty or no
// number.
template <class Number> Number ParsedOr(const QString& text, Number def, Number (*parse)(const QString&, bool*))
{
    // Empty or unparsable text gives def, so ReadInteger on "abc" returns def.
    if (text.isEmpty())
        return def;
    bool ok = false;
    const Number value = parse(text, &ok);
    return ok ? value : def;
}

}  // namespace

int TMyIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    return ParsedOr(ReadString(section, key, QString()), def, &ParseInteger);
}

bool TMyIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero number is true. Text such as "true" is no number and gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TMyIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    return ParsedOr(ReadString(section, key, QString()), def, &ParseFloat);
}

int TMyIniFile::ReadBinaryStream(const QString& section, const QString& key, QByteArray& stream) const
{
    const QString text = ReadString(section, key, QString());
    // Odd length or any non-hex character returns 0 and leaves stream untouched; otherwise the
    // bytes are appended.
    if (text.isEmpty() || text.size() % 2 != 0)
        return 0;
    for (QChar c : text) {
        if (!isxdigit(c.toLatin1()) || c.unicode() > 127)
            return 0;
    }
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    stream += bytes;
    return int(bytes.size());
}

void TMyIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    try {
        // A value that cannot be stored is only logged, not raised, and the entry keeps its old
        // value.
        if (!CanHold(section, key, value))
            throw std::invalid_argument("value cannot be stored in an INI line");
        Section* s = FindSection(section);
        if (!s)
            s = &AddSection(section);
        for (Entry& e : s->entries) {
            // An existing key keeps its place and spelling; new keys go to the end of their
            // section, and new sections to the end of the file.
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                return;
            }
        }
        s->entries.append(Entry{key, value});
    } catch (const std::exception&) {
        WriteProtocol(QStringLiteral("Fehler bei ") + key);
    }
}

void TMyIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TMyIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMyIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // No group separator, so ParseFloat reads the text back in the same locale; 15 significant
    // digits, so 0.1 is written as "0.1".
    WriteString(section, key, locale.toString(value, 'g', 15));
}

void TMyIniFile::WriteBinaryStream(const QString& section, const QString& key, const QByteArray& data)
{
    WriteString(section, key, QString::fromLatin1(data.toHex().toUpper()));
}

bool TMyIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TMyIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindEntry(section, key) != nullptr;
}

QStringList TMyIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section)) {
        for (const Entry& e : s->entries)
            keys << e.key;
    }
    return keys;
}

void TMyIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->entries.size(); ++i) {
        if (s->entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            s->entries.removeAt(i);
            return;
        }
    }
}

void TMyIniFile::EraseSection(const QString& section)
{
    const auto it = m_index.constFind(section.toCaseFolded());
    if (it == m_index.constEnd())
        return;
    const qsizetype at = *it;
    m_sections.removeAt(at);
    m_index.erase(it);
    // Positions after the removed one move down by one: erasing position 1 of 0, 1, 2 makes 2 into
    // 1.
    for (auto& position : m_index) {
        if (position > at)
            --position;
    }
}

void TMyIniFile::UpdateFile()
{
    // What was not read is not replaced by what little this reader holds.
    if (!m_refusal.isEmpty())
        throw UniCodeException(m_refusal);
    QByteArray out;
    for (const Section& s : m_sections) {
        // Each section is written with CRLF line endings and followed by a blank line, in memory
        // order.
        out += '[' + s.name.toUtf8() + "]\r\n";
        for (const Entry& e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + "\r\n";
        out += "\r\n";
    }
    // Written to a temporary file and renamed, so the file on disk is always
    // either the old one or the new one. It may hold passwords: the user
    // alone may read it.
    const bool existed = QFile::exists(m_fileName);
    if (IsReadOnlyFile(m_fileName))
        throw platform::Failure(platform::FailureKind::ReadOnly, m_fileName);
    QSaveFile file(m_fileName);
    auto cannotWrite = [&] {
        return platform::Failure(platform::FailureKind::CannotWrite, m_fileName, file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite();
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write or a failed commit raises CannotWrite with QSaveFile's error text; without a
    // commit, QSaveFile leaves the old file in place.
    if (file.write(out) != out.size() || !file.commit())
        throw cannotWrite();
}
