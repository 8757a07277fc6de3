/*
 * Builds the table of every settings-file key once per program and provides the routines that
 * read, write and check one key through it. BuildTable appends SettingsKey rows in the order they
 * are read and written. Field and UserMask make each row's get and set functions from a
 * ProgramState member, and rows that need more get load, save or textFallback hooks attached.
 * LoadSetting reads the stored text by the key's type and passes it to the load hook or to set.
 * SaveSetting goes the other way, and SettingValueRefusal checks a value given from outside before
 * it is stored.
 */
#include "core/SettingsTable.h"

#include "core/LanguageFile.h"
#include "core/LocaleLanguage.h"
#include "core/PaperTable.h"
#include "core/PasswordCipher.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/TMyIniFile.h"
#include "core/Tools.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

// The section names as the file spells them; renaming one leaves that section of existing files
// unread, since lookups go by these names.
const char* const kAllgemein = "Allgemein";
const char* const kProtection = "Protection";
const char* const kAusgabe = "Ausgabe";

// A ProgramState member as the table's value: whole numbers as int; a byte
// or word member keeps the low bits of what it is given.
template <auto Member> QVariant GetMember(const ProgramState& s)
{
    using T = std::remove_cvref_t<decltype(s.*Member)>;
    // bool, double and QString are kept as they are; any other member type is turned into int, so
    // a uint8_t holding 3 becomes QVariant(3).
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, QString>)
        return QVariant(s.*Member);
    else
        return QVariant(int(s.*Member));
}

// The inverse of GetMember. Whole-number types go through toInt and then a conversion to T, so a
// uint8_t member given 300 keeps 44 (300 − 256).
template <auto Member> void SetMember(ProgramState& s, const QVariant& v)
{
    using T = std::remove_cvref_t<decltype(s.*Member)>;
    if constexpr (std::is_same_v<T, bool>)
        s.*Member = v.toBool();
    else if constexpr (std::is_same_v<T, double>)
        s.*Member = v.toDouble();
    else if constexpr (std::is_same_v<T, QString>)
        s.*Member = v.toString();
    else
        s.*Member = T(v.toInt());
}

// Each member gets its own instantiated pair of plain function pointers. load and save stay null
// and can be set on the returned row afterwards.
template <auto Member>
SettingsKey Field(const char* section, const char* name, SettingType type, const QVariant& fallback)
{
    return SettingsKey{section, name, type, fallback, &GetMember<Member>, &SetMember<Member>};
}

// The prohibitions of user-defined set i (ProhibitionSet i + 2), stored
// beside its name; each starts with what its name promises, so a file
// written before the sets were saved loads with those.
template <size_t Set> SettingsKey UserMask(const char* name)
{
    // The default is taken from a default-constructed ProgramState, so it always matches what the
    // program starts with. Only the low four bits are kept: a stored 18 becomes 2.
    SettingsKey key{kProtection,
                    name,
                    SettingType::Integer,
                    int(ProgramState().ProhibitionSet[Set]),
                    [](const ProgramState& s) { return QVariant(int(s.ProhibitionSet[Set])); },
                    [](ProgramState& s, const QVariant& v) { s.ProhibitionSet[Set] = uint8_t(v.toInt() & 15); }};
    return key;
}

std::vector<SettingsKey> BuildTable()
{
    using T = SettingType;
    using S = ProgramState;
    std::vector<SettingsKey> t;
    // Returns a reference to the row just placed so hooks can be attached. emplace_back may
    // reallocate, so each such reference must be used up before the next add, as every use below
    // does.
    auto add = [&t](const SettingsKey& key) -> SettingsKey& { return t.emplace_back(key); };

    // "Allgemein", then "Protection", then "Allgemein" again: the order in
    // which the keys are written.
    // A printer that is gone is replaced by the default printer.
    add(Field<&S::Printer>(kAllgemein, "Printer", T::Text, QString())).load = [](SettingsHost& host,
                                                                                 const QVariant& stored) {
        QString printer = stored.toString();
        // An empty name also takes the default printer, so a file without "Printer" starts with
        // it.
        if (printer.isEmpty() || !PrinterExists(printer))
            printer = GetDefaultPrinterName();
        host.State().Printer = printer;
    };
    // The chosen Ghostscript installation, by its console program; written
    // only while one is chosen, so that a stored one stays.
    SettingsKey gs{kAllgemein, "GS", T::Text, QString(), nullptr, nullptr};
    // get and set are null here, so this row depends on both hooks. LoadSetting and SaveSetting
    // fall back to set and get only when load or save is missing.
    gs.load = [](SettingsHost& host, const QVariant& stored) { host.ChooseGhostscript(stored.toString()); };
    gs.save = [](SettingsHost& host) {
        const QString path = host.ChosenGhostscriptPath();
        // An empty path gives an invalid QVariant, which SaveSetting takes as nothing to write.
        return path.isEmpty() ? QVariant() : QVariant(path);
    };
    add(gs);
    // The set names are only read: their defaults follow the language of
    // the run.
    add(Field<&S::User1>(kProtection, "User1", T::Text, {})).textFallback = [] {
        // textFallback is called at each load, so the name follows the language file open at that
        // moment.
        return LangString("Main", "PermNoPrint", "No Print");
    };
    add(Field<&S::User2>(kProtection, "User2", T::Text, {})).textFallback = [] {
        return LangString("Main", "PermNoEdit", "No Edit");
    };
    add(Field<&S::User3>(kProtection, "User3", T::Text, {})).textFallback = [] {
        return LangString("Main", "PermNoCopy", "No Copy");
    };
    // Relies on the three name rows being the last ones added: with Printer, GS and User1 to User3
    // the size is 5, and rows 2 to 4 are marked.
    for (size_t i = t.size() - 3; i < t.size(); ++i)
        t[i].saved = false;
    // A set that does not exist is no protection.
    add(Field<&S::Type>(kProtection, "Type", T::Integer, 0)).load = [](SettingsHost& host, const QVariant& stored) {
        ProgramState& s = host.State();
        // The byte cast comes first, so a stored 257 is taken as 1 before the range check.
        s.Type = uint8_t(stored.toInt());
        if (s.Type >= s.ProhibitionSet.size())
            s.Type = 0;
    };
    add(UserMask<2>("User1Mask"));
    add(UserMask<3>("User2Mask"));
    add(UserMask<4>("User3Mask"));
    // The member holds plain text; LoadSetting and SaveSetting pass Password rows through
    // PasswordCipher.
    add(Field<&S::OpenP>(kProtection, "OpenP", T::Password, QString()));
    add(Field<&S::ProtP>(kProtection, "ProtP", T::Password, QString()));
    // Stored as the key width; any other number means no encryption.
    SettingsKey& bit = add(Field<&S::Bit>(kProtection, "Bit", T::Integer, 0));
    // The rule only matters for values given from outside; values read from the file go through
    // the load rule below.
    bit.rule = ValueRule::BitWidth;
    bit.load = [](SettingsHost& host, const QVariant& stored) {
        const int width = stored.toInt();
        // The file holds the key width and memory holds its position: 40→1, 128→2, 256→3, and
        // anything else, such as 64, gives 0.
        host.State().Bit = width == 40 ? 1 : width == 128 ? 2 : width == 256 ? 3 : 0;
    };
    bit.save = [](SettingsHost& host) {
        const uint8_t b = host.State().Bit;
        // A Bit of 0, or any number above 3, is stored as width 0.
        return QVariant(b == 1 ? 40 : b == 2 ? 128 : b == 3 ? 256 : 0);
    };

    add(Field<&S::OutputFormat>(kAllgemein, "OutputFormat", T::Integer, 0)).load = [](SettingsHost& host,
                                                                                      const QVariant& stored) {
        const int format = stored.toInt();
        // Only numbers from ofPDF to ofTIFF inclusive are kept; any other number becomes ofPDF.
        host.State().OutputFormat = (format >= ofPDF && format <= ofTIFF) ? uint8_t(format) : uint8_t(ofPDF);
    };
    add(Field<&S::AcroVer>(kAllgemein, "AcroVer", T::Integer, 1));
    add(Field<&S::Grafikqu>(kAllgemein, "Grafikqu", T::Integer, 2));
    add(Field<&S::BmpColor>(kAllgemein, "BmpColor", T::Integer, 3));
    // The folder pane's width fits the window it is shown in.
    SettingsKey& left = add(Field<&S::LeftWindow>(kAllgemein, "LeftWindow", T::Integer, 180));
    left.load = [](SettingsHost& host, const QVariant& stored) {
        // Without a window the host reports width 0, which ClampLeftWindow handles as described in
        // Settings.h.
        host.State().LeftWindow = ClampLeftWindow(stored.toInt(), host.BrowserAreaWidth());
    };
    // Saves the host's current pane width, which by default is the stored State().LeftWindow.
    left.save = [](SettingsHost& host) { return QVariant(host.CurrentLeftWindow()); };
    add(Field<&S::DPIx>(kAllgemein, "DPIx", T::Integer, 72));
    add(Field<&S::DPIy>(kAllgemein, "DPIy", T::Integer, 72));
    add(Field<&S::JPEGRGB>(kAllgemein, "JPEGRGB", T::Bool, true));
    add(Field<&S::JPEGQual>(kAllgemein, "JPEGQual", T::Integer, 75));
    add(Field<&S::DelPS>(kAllgemein, "DelPS", T::Bool, true));
    add(Field<&S::RenamePS>(kAllgemein, "RenamePS", T::Bool, false));
    // The log's switch is held by the log itself.
    add(SettingsKey{kAllgemein, "CreateProt", T::Bool, true,
                    [](const ProgramState&) { return QVariant(ProtocolEnabled()); },
                    [](ProgramState&, const QVariant& v) { SetProtocolEnabled(v.toBool()); }});
    add(Field<&S::UsePSDir>(kAllgemein, "UsePSDir", T::Bool, false));
    // A work folder that is gone is none, and then it is not used (UsePSDir
    // is read before it).
    SettingsKey& psDir = add(Field<&S::PSDir>(kAllgemein, "PSDir", T::Text, QString()));
    // When the file has no PSDir, the temporary folder is the value read, and it is checked like a
    // stored one.
    psDir.textFallback = &GetTempDirectory;
    psDir.load = [](SettingsHost& host, const QVariant& stored) {
        ProgramState& s = host.State();
        s.PSDir = stored.toString();
        if (!QFileInfo(s.PSDir).isDir())
            s.PSDir.clear();
        // If these rows were swapped, UsePSDir's own load would set it again after this clears it.
        if (s.PSDir.isEmpty())
            s.UsePSDir = false;
    };
    // Not chosen yet: the locale's language, which is also what is open.
    add(Field<&S::LgFile>(kAllgemein, "LgFile", T::Text, QString())).load =
        [](SettingsHost& host, const QVariant& stored) { host.State().LgFile = StartLanguageFile(stored.toString()); };
    add(Field<&S::dtPrefix>(kAllgemein, "dtPrefix", T::Text, QString()));
    add(Field<&S::dtSuffix>(kAllgemein, "dtSuffix", T::Text, QString()));
    add(Field<&S::dtFixCaption>(kAllgemein, "dtFixCaption", T::Text, QString()));
    // Only values given from outside are matched against PaperTable; a name in the file is loaded
    // as it stands.
    add(Field<&S::PaperFormat>(kAllgemein, "PaperFormat", T::Text, QString())).rule = ValueRule::PaperName;
    add(Field<&S::PaperMeasure>(kAllgemein, "PaperMeasure", T::Integer, 1));
    add(Field<&S::PaperW>(kAllgemein, "PaperW", T::Float, 0.0));
    add(Field<&S::PaperH>(kAllgemein, "PaperH", T::Float, 0.0));
    add(Field<&S::GrOrientation>(kAllgemein, "GrOrientation", T::Integer, 0));
    add(Field<&S::GrPicturePosX>(kAllgemein, "GrPicturePosX", T::Integer, 1));
    add(Field<&S::GrPicturePosY>(kAllgemein, "GrPicturePosY", T::Integer, 1));
    add(Field<&S::GrBorderLeft>(kAllgemein, "GrBorderLeft", T::Integer, 20));
    add(Field<&S::GrBorderTop>(kAllgemein, "GrBorderTop", T::Integer, 15));
    add(Field<&S::GrBorderRight>(kAllgemein, "GrBorderRight", T::Integer, 10));
    add(Field<&S::GrBorderBottom>(kAllgemein, "GrBorderBottom", T::Integer, 20));
    add(Field<&S::TIFFQual>(kAllgemein, "TIFFQual", T::Integer, 300));
    add(Field<&S::TiffFormat>(kAllgemein, "TiffFormat", T::Integer, 5));
    add(Field<&S::TIFFExtension>(kAllgemein, "TIFFExtension", T::Bool, false));
    // A limit outside what the dialog offers falls back to the default.
    SettingsKey& timeout =
        add(Field<&S::JobTimeout>(kAllgemein, "JobTimeout", T::Integer, ProgramState::kDefaultJobTimeout));
    timeout.rule = ValueRule::Seconds;
    timeout.load = [](SettingsHost& host, const QVariant& stored) {
        const int seconds = stored.toInt();
        // A negative number or one above kMaxJobTimeout, for example −5, gives kDefaultJobTimeout,
        // not the nearest limit.
        host.State().JobTimeout =
            seconds >= 0 && seconds <= ProgramState::kMaxJobTimeout ? seconds : ProgramState::kDefaultJobTimeout;
    };
    // How many files are converted side by side; 0 means one per core, and a
    // count the dialog does not offer means the same.
    SettingsKey& jobs = add(Field<&S::Jobs>(kAllgemein, "Jobs", T::Integer, 0));
    jobs.rule = ValueRule::WorkerCount;
    jobs.load = [](SettingsHost& host, const QVariant& stored) {
        const int count = stored.toInt();
        // A count outside 0..kMaxJobs, for example 100 if that is above the limit, becomes 0.
        host.State().Jobs = count >= 0 && count <= ProgramState::kMaxJobs ? count : 0;
    };

    // "Ausgabe" (the folder history beside it is a list; Settings.cpp keeps it).
    add(Field<&S::OutputToInput>(kAusgabe, "OutputToInput", T::Bool, true)).save = [](SettingsHost& host) {
        // The value loaded goes straight into the member; the value saved is the host's current
        // choice.
        return QVariant(host.OutputToInputChecked());
    };
    return t;
}

}  // namespace

std::span<const SettingsKey> SettingsTable()
{
    // Built on the first call, and C++ makes that initialisation happen once even across threads.
    // The vector is never changed afterwards, so the span and any pointers into it stay valid for
    // the whole run.
    static const std::vector<SettingsKey> table = BuildTable();
    return table;
}

// A linear search by exact spelling. An unknown name throws std::logic_error rather than returning
// null, since callers pass the program's own names.
const SettingsKey& Setting(const char* name)
{
    for (const SettingsKey& key : SettingsTable()) {
        if (qstrcmp(key.name, name) == 0)
            return key;
    }
    throw std::logic_error(std::string("no settings key ") + name);
}

const SettingsKey* FindSetting(const QString& name)
{
    for (const SettingsKey& key : SettingsTable()) {
        // The first row whose name matches, ignoring case, wins; "bit" finds "Bit".
        if (name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

void LoadSetting(const SettingsKey& key, TMyIniFile& ini, SettingsHost& host)
{
    const QString section = QLatin1String(key.section);
    const QString name = QLatin1String(key.name);
    QVariant stored;
    switch (key.type) {
    case SettingType::Bool: stored = ini.ReadBool(section, name, key.fallback.toBool()); break;
    case SettingType::Integer: stored = ini.ReadInteger(section, name, key.fallback.toInt()); break;
    case SettingType::Float: stored = ini.ReadFloat(section, name, key.fallback.toDouble()); break;
    case SettingType::Text:
        // The textFallback argument is computed before ReadString runs, so it is called even when
        // the file holds a value.
        stored = ini.ReadString(section, name, key.textFallback ? key.textFallback() : key.fallback.toString());
        break;
    case SettingType::Password:
        // A stored password that cannot be read is none.
        try {
            // A missing key is read as empty text and still goes through DecodeFromHex. Any
            // std::exception it throws gives an empty password.
            stored = PasswordCipher().DecodeFromHex(ini.ReadString(section, name, QString()));
        } catch (const std::exception&) {
            stored = QString();
        }
        break;
    }
    // A load hook replaces set entirely, so the hook must store the value into the state itself.
    if (key.load)
        key.load(host, stored);
    else
        key.set(host.State(), stored);
}

void SaveSetting(const SettingsKey& key, TMyIniFile& ini, SettingsHost& host)
{
    if (!key.saved)
        return;
    const QVariant value = key.save ? key.save(host) : key.get(host.State());
    // An invalid value writes nothing, and whatever line the file already holds for the key stays.
    if (!value.isValid())
        return;
    const QString section = QLatin1String(key.section);
    const QString name = QLatin1String(key.name);
    switch (key.type) {
    case SettingType::Bool: ini.WriteBool(section, name, value.toBool()); break;
    case SettingType::Integer: ini.WriteInteger(section, name, value.toInt()); break;
    case SettingType::Float: ini.WriteFloat(section, name, value.toDouble()); break;
    case SettingType::Text: ini.WriteString(section, name, value.toString()); break;
    case SettingType::Password: ini.WriteString(section, name, PasswordCipher().EncodeToHex(value.toString())); break;
    }
}

// The checks run in order and the first one that fails gives the message. value is changed only by
// the paper-name step.
QString SettingValueRefusal(const SettingsKey& key, QString& value)
{
    const QString name = QLatin1String(key.name);
    // Any other number would silently mean no encryption at all.
    if (key.rule == ValueRule::BitWidth && value != QLatin1String("0") && value != QLatin1String("40")
        && value != QLatin1String("128") && value != QLatin1String("256"))
        return FillPlaceholders(LangString("CLI", "BitValues", "Bit muss 0, 40, 128 oder 256 sein, nicht '%s'"),
                                {value});
    // A value the settings cannot hold would be dropped without a word.
    if (!TMyIniFile::CanHold(QLatin1String(key.section), name, value))
        return FillPlaceholders(
            LangString("CLI", "SetCannotHold", "der Wert von %s lässt sich nicht speichern (Zeilenumbruch)"), {name});
    bool ok = true;
    if (key.type == SettingType::Float)
        TMyIniFile::ParseFloat(value, &ok);
    else if (key.type == SettingType::Bool || key.type == SettingType::Integer)
        TMyIniFile::ParseInteger(value, &ok);
    if (!ok)
        return FillPlaceholders(LangString("CLI", "SetNotANumber", "%s erwartet eine Zahl, nicht '%s'"), {name, value});
    if (key.rule == ValueRule::PaperName && !value.isEmpty()) {
        const auto paper = std::find_if(PaperTable.begin(), PaperTable.end(), [&](const PaperSize& p) {
            return value.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0;
        });
        if (paper == PaperTable.end())
            return FillPlaceholders(LangString("CLI", "UnknownPaper", "unbekanntes Papierformat '%s'"), {value});
        // A name typed in another case takes the table's spelling.
        value = QLatin1String(paper->name);
    }
    if (key.rule == ValueRule::Seconds) {
        // ParseInteger already succeeded above, so ok is only reused here. A hex form counts, so
        // "0x10" means 16 seconds.
        const int seconds = TMyIniFile::ParseInteger(value, &ok);
        if (seconds < 0 || seconds > ProgramState::kMaxJobTimeout)
            return FillPlaceholders(LangString("CLI", "TimeoutValues",
                                               "die Zeitgrenze muss zwischen 0 und 604800 Sekunden liegen, nicht '%s'"),
                                    {value});
    }
    if (key.rule == ValueRule::WorkerCount) {
        const int jobs = TMyIniFile::ParseInteger(value, &ok);
        if (jobs < 0 || jobs > ProgramState::kMaxJobs)
            return FillPlaceholders(
                LangString("CLI", "JobsValues",
                           "die Zahl gleichzeitiger Umwandlungen muss zwischen 0 und 64 liegen, nicht '%s'"),
                {value});
    }
    return QString();
}

QString StoredSettingText(const SettingsKey& key, const QString& value)
{
    // Other types are stored as given. Callers are expected to pass text that SettingValueRefusal
    // has accepted.
    return key.type == SettingType::Password ? PasswordCipher().EncodeToHex(value) : value;
}
