#pragma once

#include <QProcessEnvironment>
#include <QString>

// The language file a user gets before choosing one: the locale's language,
// German for a locale beginning with "de", English for every other one. The
// first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is
// set decides, the way the C library picks the language of messages.
QString LocaleLanguageFile(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The language file for a language code given on the command line ("de",
// "en", also "deutsch", "english" or a locale name such as "de_AT"); empty
// text for a code that names no language of the program.
QString LanguageFileForCode(const QString& code);

// The language file a program uses at start: the stored LgFile when one has
// been chosen, else the locale's.
QString StartLanguageFile(const QString& storedLgFile);
