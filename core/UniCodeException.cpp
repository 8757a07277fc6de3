#include "core/UniCodeException.h"

#include "core/LanguageFile.h"
#include "core/Tools.h"
#include "platform/Failure.h"

using platform::FailureKind;

namespace {

QString KindText(const platform::Failure& failure)
{
    switch (failure.Kind()) {
    case FailureKind::NotFound:
        return FillPlaceholders(LangString("Failure", "NotFound", "\"%s\" existiert nicht."), {failure.File()});
    case FailureKind::IsFolder:
        return FillPlaceholders(LangString("Failure", "IsFolder", "\"%s\" ist ein Ordner, kein Dokument."), {failure.File()});
    case FailureKind::CannotCreate:
        return FillPlaceholders(LangString("Failure", "CannotCreate", "Die Datei \"%s\" kann nicht angelegt werden: %s"), {failure.File(), failure.Detail()});
    case FailureKind::CannotRead:
        return FillPlaceholders(LangString("Failure", "CannotRead", "Die Datei \"%s\" kann nicht gelesen werden: %s"), {failure.File(), failure.Detail()});
    case FailureKind::CannotWrite:
        return FillPlaceholders(LangString("Failure", "CannotWrite", "Die Datei \"%s\" kann nicht geschrieben werden: %s"), {failure.File(), failure.Detail()});
    case FailureKind::EmptyFile:
        return FillPlaceholders(LangString("Failure", "EmptyFile", "Die Datei \"%s\" ist leer; sie ist kein Dokument."), {failure.File()});
    case FailureKind::NotADocument:
        return FillPlaceholders(LangString("Failure", "NotADocument", "Die Datei \"%s\" ist kein Dokument, das LibreOffice lesen kann."), {failure.File()});
    case FailureKind::NotAWordDocument:
        return FillPlaceholders(LangString("Failure", "NotAWordDocument", "Die Datei \"%s\" ist kein Word-Dokument: LibreOffice erkennt sie nur als reinen Text."), {failure.File()});
    case FailureKind::NotATextDocument:
        return FillPlaceholders(LangString("Failure", "NotATextDocument", "Die Datei \"%s\" ist kein Textdokument."), {failure.File()});
    case FailureKind::CannotOpen:
        return FillPlaceholders(LangString("Failure", "CannotOpen", "LibreOffice konnte die Datei \"%s\" nicht öffnen."), {failure.File()});
    case FailureKind::NotInstalled:
        return FillPlaceholders(LangString("Failure", "NotInstalled", "Das Programm \"%s\" ist nicht installiert."), {failure.File()});
    case FailureKind::CannotStart:
        return FillPlaceholders(LangString("Failure", "CannotStart", "\"%s\" kann nicht gestartet werden: %s"), {failure.File(), failure.Detail()});
    case FailureKind::TimedOut:
        return FillPlaceholders(LangString("Failure", "TimedOut", "\"%s\" wurde nicht innerhalb von %s Sekunden fertig."), {failure.File(), failure.Detail()});
    case FailureKind::ToolFailed:
        return FillPlaceholders(LangString("Failure", "ToolFailed", "\"%s\" schlug fehl: %s"), {failure.File(), failure.Detail()});
    case FailureKind::NoOutput:
        return FillPlaceholders(LangString("Failure", "NoOutput", "\"%s\" hat nichts ausgegeben."), {failure.File()});
    case FailureKind::OfficeClosed:
        return FillPlaceholders(LangString("Failure", "OfficeClosed", "LibreOffice wurde geschlossen."), {});
    case FailureKind::OfficeNoAnswer:
        return FillPlaceholders(LangString("Failure", "OfficeNoAnswer", "LibreOffice antwortete nicht innerhalb von %s Sekunden und wurde beendet."), {failure.Detail()});
    case FailureKind::OfficeEnded:
        return FillPlaceholders(LangString("Failure", "OfficeEnded", "LibreOffice wurde unerwartet beendet: %s"), {failure.Detail()});
    case FailureKind::OfficeMessage:
        return FillPlaceholders(LangString("Failure", "OfficeMessage", "LibreOffice meldet einen Fehler: %s"), {failure.Detail()});
    case FailureKind::PrinterBusy:
        return FillPlaceholders(LangString("Failure", "PrinterBusy", "Der Drucker \"%s\" druckt bereits."), {failure.File()});
    case FailureKind::NoPrinterPort:
        return FillPlaceholders(LangString("Failure", "NoPrinterPort", "Für den Drucker \"%s\" ist keine Ausgabedatei gesetzt."), {failure.File()});
    case FailureKind::NotPrinting:
        return FillPlaceholders(LangString("Failure", "NotPrinting", "Der Drucker \"%s\" druckt gerade nicht."), {failure.File()});
    case FailureKind::NoPixels:
        return FillPlaceholders(LangString("Failure", "NoPixels", "Das Bild enthält keine Bildpunkte."), {});
    case FailureKind::Unsupported:
        return FillPlaceholders(LangString("Failure", "Unsupported", "Das ist hier nicht möglich: %s"), {failure.Detail()});
    }
    return QString::fromUtf8(failure.what());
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
    if (const auto* u = dynamic_cast<const UniCodeException*>(&e))
        return u->Message();
    if (const auto* f = dynamic_cast<const platform::Failure*>(&e))
        return FailureText(*f);
    return QString::fromStdString(e.what());
}
