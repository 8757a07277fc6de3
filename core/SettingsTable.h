#pragma once

#include "core/ProgramState.h"

#include <QString>
#include <QVariant>

#include <span>

class SettingsHost;

// How a key's value is written in the settings file. Bool and Integer are
// whole numbers, Float a decimal number in the locale's form, Password a
// text stored through PasswordCipher.
enum class SettingType { Bool, Integer, Float, Text, Password };

// A rule on a value given from outside the program (kalvinora-cli's --set),
// beyond what the type asks for.
enum class ValueRule { None, BitWidth, PaperName, Seconds, WorkerCount };

// One key of the settings file: its section, name, type, the default read
// when the file has none, and how the stored value becomes the value in
// memory (the load rule) and back. LoadSettings, SaveSettings, --set, the
// options dialog and the tests all work from this table.
//
// A new setting is one row in SettingsTable() (core/SettingsTable.cpp) and,
// when it lives in ProgramState, one member there.
struct SettingsKey {
    const char* section;
    const char* name;
    SettingType type;
    // The default, as stored (for Bit the stored width, 0); a text default
    // that depends on the run (the language, the temporary folder) comes
    // from textFallback instead.
    QVariant fallback;
    // The value in memory, by the table's type (whole numbers as int); null
    // for a key held outside ProgramState (GS: the host's installation).
    QVariant (*get)(const ProgramState&);
    void (*set)(ProgramState&, const QVariant&);
    // The load rule: turns the stored value into the one kept; without one
    // the stored value is set as it is (a byte or word member keeps its low
    // bits).
    void (*load)(SettingsHost&, const QVariant& stored) = nullptr;
    // The value to store; without one, get(). An invalid value writes nothing.
    QVariant (*save)(SettingsHost&) = nullptr;
    // False for a key that is only read (the names of the user-defined
    // prohibition sets): the program never writes it.
    bool saved = true;
    ValueRule rule = ValueRule::None;
    QString (*textFallback)() = nullptr;
};

// Every key, in the order in which they are read and written.
std::span<const SettingsKey> SettingsTable();

// The key of that name (exact spelling); the program's own names only.
const SettingsKey& Setting(const char* name);
// The key of that name, found without regard to case; null when there is none.
const SettingsKey* FindSetting(const QString& name);

// Reads key from ini (its stored value, or its default) and applies the
// load rule to host's state.
class TMyIniFile;
void LoadSetting(const SettingsKey& key, TMyIniFile& ini, SettingsHost& host);
// Writes key's value from host's state, when the key is saved.
void SaveSetting(const SettingsKey& key, TMyIniFile& ini, SettingsHost& host);

// Why value, given from outside for key, cannot be stored; empty when it
// can. A paper name is put into its table spelling.
QString SettingValueRefusal(const SettingsKey& key, QString& value);
// value as the settings file stores it (a password through PasswordCipher).
QString StoredSettingText(const SettingsKey& key, const QString& value);
