/*
 * Classifies the version of an application from the CurVer value registered under its name in the
 * Windows registry and turns the class into a line of text. GetOfficeVersion reads the number
 * after the last dot and maps it to a class. GetWordInfo picks the matching language-file text
 * and, for classes 0 to 5, appends the release name from kVersionTexts.
 */
#include "support/OfficeDetection.h"

#include "core/LanguageFile.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "platform/Registry.h"

#include <QRegularExpression>

namespace {

// Classes 0 to 5 index kVersionTexts; these two mark a number outside that range and no usable
// value at all.
constexpr int kClassUnknown = 6;
constexpr int kClassNone = 7;

const char* const kVersionTexts[] = {" 95", " 97", " 2000", " XP", " 2003", " 2007"};

}  // namespace

int GetOfficeVersion(const QString& registryName)
{
    const QString key = registryName + QStringLiteral(".Application\\CurVer");
    const Registry& registry = Registry::Current();
    // A key that is missing or holds no text counts as an empty value.
    QString value;
    if (registry.ValueType(RegistryRoot::ClassesRoot, key, QString()) == RegistryValueType::String)
        value = registry.ReadString(RegistryRoot::ClassesRoot, key, QString());

    const qsizetype dot = value.lastIndexOf('.');
    if (dot < 0)
        return kClassNone;

    // For a value ending in ".11" the number is 11, class 4, shown as " 2003"; a value ending in a
    // dot gives an empty number and raises.
    const QString number = value.mid(dot + 1);
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    // The pattern rejects trailing text such as "11a"; toInt also fails on overflow, which raises
    // too.
    const int version = decimal.match(number).hasMatch() ? number.toInt(&ok) : 0;
    if (!ok) {
        const QString text = LangString("Tools", "InvalidOfficeVersion",
                                        "Die registrierte Version \"%s\" enthält keine gültige Versionsnummer.");
        throw UniCodeException(FillPlaceholders(text, {value}));
    }

    switch (version) {
    case 6: return 0;
    case 8: return 1;
    case 9: return 2;
    case 10: return 3;
    case 11: return 4;
    case 12: return 5;
    default: return kClassUnknown;
    }
}

QString GetWordInfo()
{
    const int versionClass = GetOfficeVersion(QStringLiteral("Word"));
    QString text;
    QString name = QStringLiteral("Winword");
    // Class 0 is found but called incompatible; classes 1 to 5 are compatible.
    if (versionClass == 0)
        text = LangString("Tools", "WrongOfficeX", "%s gefunden - <b>nicht</b> kompatibel");
    else if (versionClass <= 5)
        text = LangString("Tools", "OfficeX", "%s gefunden - kompatibel");
    else if (versionClass == kClassUnknown)
        text = LangString("Tools", "unknownOffice", "unbekanntes %s gefunden");
    else
        text = LangString("Tools", "NoOffice", "kein %s gefunden");
    if (versionClass <= 5)
        name += QString::fromLatin1(kVersionTexts[versionClass]);
    return FillPlaceholders(text, {name});
}
