#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The settings file: an INI file kept whole in memory. Reads never fail (a
// missing or malformed value gives the caller's default); writes change the
// memory only and never fail (a refused value is logged as "Fehler bei " +
// key); UpdateFile writes the complete file, atomically, and raises
// platform::Failure when it cannot (ReadOnly, CannotWrite with the reason).
//
// The file is one a user can edit: one that is not a regular file (a FIFO,
// a device, a link to one) or is larger than kMaxFileSize is not read. The
// reader then holds nothing, Refusal() says why, and UpdateFile refuses to
// replace it, raising that text as a UniCodeException.
class TMyIniFile {
public:
    // Far above any settings file the program writes (a few kilobytes).
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

    explicit TMyIniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }
    // Why the file was not read; empty when it was read or does not exist.
    const QString& Refusal() const { return m_refusal; }

    // How ReadInteger and ReadFloat read a stored value; ok is false when
    // the text is no such number.
    static int ParseInteger(const QString& text, bool* ok);
    static double ParseFloat(const QString& text, bool* ok);
    // Whether WriteString can store value under key, so that it reads back
    // the same (no line break, no "=" in the key).
    static bool CanHold(const QString& section, const QString& key, const QString& value);

    // Replaces the contents with the INI text in bytes (UTF-8).
    void Parse(const QByteArray& bytes);

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;
    // Appends the decoded bytes to stream; returns how many, 0 when the key
    // is missing, empty or not hexadecimal.
    int ReadBinaryStream(const QString& section, const QString& key, QByteArray& stream) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteBinaryStream(const QString& section, const QString& key, const QByteArray& data);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    void UpdateFile();

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    const Entry* FindEntry(const QString& section, const QString& key) const;
    Section& AddSection(const QString& name);
    void Load();

    QString m_fileName;
    QString m_refusal;
    // Sections in file order, and where each is found by its name folded to
    // lower case: a file of many sections loads in linear time.
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_index;
};
