/*
 * Chooses between the German and English language files from a language code, the locale variables
 * of an environment, or a stored file name.
 */
#include "core/LocaleLanguage.h"

namespace {

const QString kDeutsch = QStringLiteral("deutsch.lng");
const QString kEnglish = QStringLiteral("english.lng");

bool IsGerman(const QString& name) { return name.startsWith(QLatin1String("de"), Qt::CaseInsensitive); }

}  // namespace

QString LocaleLanguageFile(const QProcessEnvironment& environment)
{
    // The variables are tried in this order, and the first non-empty one decides. Example:
    // LANGUAGE="de_AT:en" gives "de_AT" and so deutsch.lng, while LANG="C" alone gives
    // english.lng.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = environment.value(QString::fromLatin1(variable));
        // LANGUAGE is a list of preferences; the first one counts.
        value = value.section(':', 0, 0).trimmed();
        if (!value.isEmpty())
            return IsGerman(value) ? kDeutsch : kEnglish;
    }
    return kEnglish;
}

QString LanguageFileForCode(const QString& code)
{
    const QString c = code.trimmed().toLower();
    // The code is trimmed and lower-cased first, so " DE-ch " and "Deutsch" both match. A code
    // such as "fr" gives empty text.
    if (c == QLatin1String("de") || c.startsWith(QLatin1String("de_")) || c.startsWith(QLatin1String("de-"))
        || c == QLatin1String("deutsch") || c == QLatin1String("german") || c == kDeutsch)
        return kDeutsch;
    if (c == QLatin1String("en") || c.startsWith(QLatin1String("en_")) || c.startsWith(QLatin1String("en-"))
        || c == QLatin1String("english") || c == QLatin1String("englisch") || c == kEnglish)
        return kEnglish;
    return {};
}

QString StartLanguageFile(const QString& storedLgFile)
{
    // An empty stored name falls back to the locale's choice.
    return storedLgFile.isEmpty() ? LocaleLanguageFile() : storedLgFile;
}
