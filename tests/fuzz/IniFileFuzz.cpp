// Feeds arbitrary bytes to the settings file reader and works on what it
// read the way the program does: every read, then writes and removals.

#include "core/Protocol.h"
#include "core/TMyIniFile.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetProtocolEnabled(false);
    TMyIniFile ini{QString()};
    ini.Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const QStringList sections{QStringLiteral("Allgemein"), QStringLiteral("Protection"), QStringLiteral("Ausgabe"),
                               QStringLiteral("LastPath"), QStringLiteral("FormMain")};
    for (const QString& section : sections) {
        const QStringList keys = ini.ReadSection(section);
        for (const QString& key : keys) {
            ini.ReadString(section, key, QString());
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadFloat(section, key, 0);
            QByteArray stream;
            ini.ReadBinaryStream(section, key, stream);
            ini.ValueExists(section, key);
        }
        ini.ReadInteger(section, QStringLiteral("HistCount"), 0);
    }
    // Changes must keep the section table consistent with the list.
    if (!sections.isEmpty()) {
        ini.WriteString(QStringLiteral("Ausgabe"), QStringLiteral("History0"), QStringLiteral("/out"));
        ini.EraseSection(QStringLiteral("LastPath"));
        ini.WriteBinaryStream(QStringLiteral("LastPath"), QStringLiteral("0"), QByteArray("\x01\x02", 2));
        ini.DeleteKey(QStringLiteral("Allgemein"), QStringLiteral("GS"));
        ini.EraseSection(QStringLiteral("Allgemein"));
        for (const QString& section : sections) {
            ini.SectionExists(section);
            ini.ReadString(section, QStringLiteral("History0"), QString());
        }
    }
    return 0;
}
