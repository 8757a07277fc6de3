/*
 * Turns a FailureKind with its file and detail into one English sentence, and makes that sentence
 * the message of Failure's std::runtime_error base, so what() returns the same text the log shows.
 * Quoted and Reason are the shared pieces: the file always appears in double quotes, and the
 * detail appears only when it is not empty. Failure keeps kind, file and detail beside the
 * message, so the engine can build its own translated text from them.
 */
#include "platform/Failure.h"

namespace platform {

namespace {

// Quotes are only added around the name; a quote inside file is not escaped.
QString Quoted(const QString& file) { return QLatin1Char('"') + file + QLatin1Char('"'); }

// ": detail" when there is one.
QString Reason(const QString& detail) { return detail.isEmpty() ? QString() : QStringLiteral(": ") + detail; }

}  // namespace

QString FailureLogText(FailureKind kind, const QString& file, const QString& detail)
{
    // Built once and used by most cases; the Office, NotConnected and NoPixels texts leave the
    // file out.
    const QString f = Quoted(file);
    switch (kind) {
    case FailureKind::NotFound: return f + QStringLiteral(" does not exist.");
    case FailureKind::IsFolder: return f + QStringLiteral(" is a folder, not a document.");
    case FailureKind::CannotCreate:
        // For example, file a.doc with detail "Permission denied" gives: The file "a.doc" cannot
        // be read: Permission denied. With no detail the sentence ends after "read", without a
        // full stop.
        return QStringLiteral("The file ") + f + QStringLiteral(" cannot be created") + Reason(detail);
    case FailureKind::CannotRead:
        return QStringLiteral("The file ") + f + QStringLiteral(" cannot be read") + Reason(detail);
    case FailureKind::CannotWrite:
        return QStringLiteral("The file ") + f + QStringLiteral(" cannot be written") + Reason(detail);
    case FailureKind::ReadOnly: return QStringLiteral("The file ") + f + QStringLiteral(" is read-only.");
    case FailureKind::NotPrivate:
        return QStringLiteral("The data folder ") + f + QStringLiteral(" cannot be made accessible to its user alone")
               + Reason(detail);
    case FailureKind::EmptyFile:
        return QStringLiteral("The file ") + f + QStringLiteral(" is empty; it is not a document.");
    case FailureKind::NotADocument:
        return QStringLiteral("The file ") + f + QStringLiteral(" is not a document that LibreOffice can read.");
    case FailureKind::NotAWordDocument:
        return QStringLiteral("The file ") + f
               + QStringLiteral(" is not a Word document: LibreOffice recognises it only as plain text.");
    case FailureKind::NotATextDocument:
        return QStringLiteral("The file ") + f + QStringLiteral(" is not a text document.");
    case FailureKind::CannotOpen: return QStringLiteral("LibreOffice could not open the file ") + f + QLatin1Char('.');
    case FailureKind::NotInstalled: return QStringLiteral("The program ") + f + QStringLiteral(" is not installed.");
    case FailureKind::CannotStart: return f + QStringLiteral(" cannot be started") + Reason(detail);
    case FailureKind::TimedOut:
        // The detail is put in as it stands, with no ": " in front, because here it is the number
        // of seconds.
        return f + QStringLiteral(" did not finish within ") + detail + QStringLiteral(" seconds.");
    case FailureKind::ToolFailed: return f + QStringLiteral(" failed") + Reason(detail);
    case FailureKind::NoOutput: return f + QStringLiteral(" wrote no output.");
    case FailureKind::OfficeClosed: return QStringLiteral("LibreOffice has been closed.");
    case FailureKind::OfficeNoAnswer:
        return QStringLiteral("LibreOffice did not answer within ") + detail
               + QStringLiteral(" seconds and was ended.");
    case FailureKind::OfficeEnded: return QStringLiteral("LibreOffice ended unexpectedly") + Reason(detail);
    case FailureKind::OfficeMessage:
        // The office's own message becomes the whole text, so file plays no part here.
        return detail.isEmpty() ? QStringLiteral("LibreOffice reported a failure without a message.") : detail;
    case FailureKind::NotConnected: return QStringLiteral("No document application is connected.");
    case FailureKind::PrinterBusy: return QStringLiteral("The printer ") + f + QStringLiteral(" is printing already.");
    case FailureKind::NoPrinterPort:
        return QStringLiteral("No output file is set for the printer ") + f + QLatin1Char('.');
    case FailureKind::NotPrinting: return QStringLiteral("The printer ") + f + QStringLiteral(" is not printing.");
    case FailureKind::NoPixels: return QStringLiteral("The picture has no pixels.");
    case FailureKind::Unsupported: return QStringLiteral("Not possible here") + Reason(detail);
    }
    // Reached only for a value outside the listed kinds, such as an integer cast to FailureKind:
    // it gives the quoted file and any detail.
    return f + Reason(detail);
}

// The log text is computed once, here, so changing the stored fields later would not change
// what().
Failure::Failure(FailureKind kind, const QString& file, const QString& detail)
    : std::runtime_error(FailureLogText(kind, file, detail).toStdString()), m_kind(kind), m_file(file), m_detail(detail)
{}

}  // namespace platform
