/*
 * Turns exceptions into the text shown to the user. A platform::Failure is worded by its kind: for
 * each kind, kWordings holds the key in the [Failure] section, the German fallback, and which of
 * the failure's file and detail fill its placeholders. KindText looks up the row by the kind's
 * numeric value and fills it through FillPlaceholders. ExceptionText tries, in order, the finished
 * message, the worded failure and finally what().
 */
#include "core/UniCodeException.h"

#include "core/LanguageFile.h"
#include "core/Tools.h"
#include "platform/Failure.h"

#include <iterator>

using platform::FailureKind;

namespace {

// Which facts fill a text's placeholders, in turn.
enum class Facts { None, File, Detail, FileAndDetail };

// The wording of one kind of failure: its key in the [Failure] section of
// the language file and the German text used without one.
struct Wording {
    FailureKind kind;
    const char* key;
    const char* german;
    // Sets how many values FactsOf passes to FillPlaceholders; a text with more placeholders than
    // facts keeps the extra ones as written.
    Facts facts;
};

// One row a kind, in the order of FailureKind.
constexpr Wording kWordings[] = {
    {FailureKind::NotFound, "NotFound", "\"%s\" existiert nicht.", Facts::File},
    {FailureKind::IsFolder, "IsFolder", "\"%s\" ist ein Ordner, kein Dokument.", Facts::File},
    {FailureKind::CannotCreate, "CannotCreate", "Die Datei \"%s\" kann nicht angelegt werden: %s",
     Facts::FileAndDetail},
    {FailureKind::CannotRead, "CannotRead", "Die Datei \"%s\" kann nicht gelesen werden: %s", Facts::FileAndDetail},
    {FailureKind::CannotWrite, "CannotWrite", "Die Datei \"%s\" kann nicht geschrieben werden: %s",
     Facts::FileAndDetail},
    {FailureKind::ReadOnly, "ReadOnly", "Die Datei \"%s\" ist schreibgeschützt.", Facts::File},
    {FailureKind::NotPrivate, "NotPrivate",
     "Der Datenordner %s kann nicht nur für Sie allein zugänglich gemacht werden (%s). Bitte geben Sie ihn nur Ihrem Benutzer.",
     Facts::FileAndDetail},
    {FailureKind::EmptyFile, "EmptyFile", "Die Datei \"%s\" ist leer; sie ist kein Dokument.", Facts::File},
    {FailureKind::NotADocument, "NotADocument", "Die Datei \"%s\" ist kein Dokument, das LibreOffice lesen kann.",
     Facts::File},
    {FailureKind::NotAWordDocument, "NotAWordDocument",
     "Die Datei \"%s\" ist kein Word-Dokument: LibreOffice erkennt sie nur als reinen Text.", Facts::File},
    {FailureKind::NotATextDocument, "NotATextDocument", "Die Datei \"%s\" ist kein Textdokument.", Facts::File},
    {FailureKind::CannotOpen, "CannotOpen", "LibreOffice konnte die Datei \"%s\" nicht öffnen.", Facts::File},
    {FailureKind::NotInstalled, "NotInstalled", "Das Programm \"%s\" ist nicht installiert.", Facts::File},
    {FailureKind::CannotStart, "CannotStart", "\"%s\" kann nicht gestartet werden: %s", Facts::FileAndDetail},
    {FailureKind::TimedOut, "TimedOut", "\"%s\" wurde nicht innerhalb von %s Sekunden fertig.", Facts::FileAndDetail},
    {FailureKind::ToolFailed, "ToolFailed", "\"%s\" schlug fehl: %s", Facts::FileAndDetail},
    {FailureKind::NoOutput, "NoOutput", "\"%s\" hat nichts ausgegeben.", Facts::File},
    {FailureKind::OfficeClosed, "OfficeClosed", "LibreOffice wurde geschlossen.", Facts::None},
    {FailureKind::OfficeNoAnswer, "OfficeNoAnswer",
     "LibreOffice antwortete nicht innerhalb von %s Sekunden und wurde beendet.", Facts::Detail},
    {FailureKind::OfficeEnded, "OfficeEnded", "LibreOffice wurde unerwartet beendet: %s", Facts::Detail},
    {FailureKind::OfficeMessage, "OfficeMessage", "LibreOffice meldet einen Fehler: %s", Facts::Detail},
    {FailureKind::NotConnected, "NotConnected", "Es ist keine Dokumentanwendung verbunden.", Facts::None},
    {FailureKind::PrinterBusy, "PrinterBusy", "Der Drucker \"%s\" druckt bereits.", Facts::File},
    {FailureKind::NoPrinterPort, "NoPrinterPort", "Für den Drucker \"%s\" ist keine Ausgabedatei gesetzt.",
     Facts::File},
    {FailureKind::NotPrinting, "NotPrinting", "Der Drucker \"%s\" druckt gerade nicht.", Facts::File},
    {FailureKind::NoPixels, "NoPixels", "Das Bild enthält keine Bildpunkte.", Facts::None},
    {FailureKind::Unsupported, "Unsupported", "Das ist hier nicht möglich: %s", Facts::Detail},
};

// Checked at compile time: row i must carry the kind whose value is i.
constexpr bool InKindOrder()
{
    for (size_t i = 0; i < std::size(kWordings); ++i) {
        if (size_t(kWordings[i].kind) != i)
            return false;
    }
    return true;
}
// Together with the count check, this lets kWordings[size_t(kind)] in KindText reach the right row
// for every kind up to Unsupported; a kind added without its row, or out of order, stops the
// build.
static_assert(InKindOrder() && size_t(FailureKind::Unsupported) + 1 == std::size(kWordings),
              "every kind of failure has its wording, in the order of FailureKind");

// Values come in placeholder order; for FileAndDetail the file fills the first %s and the detail
// the second.
QStringList FactsOf(const platform::Failure& failure, Facts facts)
{
    switch (facts) {
    case Facts::None: return {};
    case Facts::File: return {failure.File()};
    case Facts::Detail: return {failure.Detail()};
    case Facts::FileAndDetail: return {failure.File(), failure.Detail()};
    }
    return {};
}

QString KindText(const platform::Failure& failure)
{
    const Wording& wording = kWordings[size_t(failure.Kind())];
    // The language file may replace the German text, but the facts still arrive in the order the
    // row names.
    return FillPlaceholders(LangString("Failure", wording.key, wording.german), FactsOf(failure, wording.facts));
}

}  // namespace

QString FailureText(const platform::Failure& failure)
{
    QString text = KindText(failure);
    // A failure without a reason of its own ends where its reason would be.
    if (failure.Detail().isEmpty() && text.endsWith(QLatin1String(": ")))
        text.chop(2);
    return text;
}

QString ExceptionText(const std::exception& e)
{
    // UniCodeException is tried first, so ItemFailure, which derives from it, also shows its own
    // message. what() is used only when both casts fail, converted from the standard string.
    if (const auto* u = dynamic_cast<const UniCodeException*>(&e))
        return u->Message();
    if (const auto* f = dynamic_cast<const platform::Failure*>(&e))
        return FailureText(*f);
    return QString::fromStdString(e.what());
}
