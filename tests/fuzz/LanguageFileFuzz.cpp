// Feeds arbitrary bytes to the language file reader: decoding, splitting
// into sections and looking texts up, and the HTML encoding the help pages
// put the texts through.

#include "core/LanguageFile.h"
#include "core/Protocol.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetProtocolEnabled(false);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LanguageFile file;
    file.Parse(LanguageFile::Decode(bytes));

    static const char* const lookups[][2] = {
        {"LangOptions", "LanguageName"}, {"Main", "ConvertSuccess"}, {"main", "GsConvertError"},
        {"Dialogs", "ButtonCancel"},     {"FAQ", "Frage1"},          {"", ""},
    };
    for (const auto& lookup : lookups) {
        const QString text =
            file.ReadString(QString::fromLatin1(lookup[0]), QString::fromLatin1(lookup[1]), QStringLiteral("default"));
        HTMLEncode(text);
    }
    HTMLEncode(LanguageFile::Decode(bytes));
    return 0;
}
