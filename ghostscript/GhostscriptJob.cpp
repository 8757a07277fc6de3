#include "ghostscript/GhostscriptJob.h"

#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/OwnFiles.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "ghostscript/OutputStaging.h"
#include "ghostscript/PSFileTags.h"
#include "ghostscript/UGhostscript.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/PdfDocument.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

const char* const kCompatibility[3][3] = {
    {"1.2", "1.3", "1.4"},  // no encryption (and AES-256, which sets its own version)
    {"1.3", "1.3", "1.4"},  // 40 bits
    {"1.4", "1.4", "1.4"},  // 128 bits
};

const char* const kResolutions[] = {"96", "120", "300", "600"};

// What each denied right takes off the permission number, for 40 and 128
// bits. The 128-bit amounts also clear the finer flags of the same right.
const int kPermissionCost[2][4] = {
    {4, 8, 16, 32},
    {2052, 1288, 528, 32},
};

const char* const kTiffVariants[] = {"12nc", "24nc", "crle", "g3", "g32d", "g4", "lzw", "pack"};

// Points per unit of PaperMeasure: inches, cm (1 / 0.03528), points.
const long double kPaperFactor[] = {72.0L, 28.34467120181406L, 1.0L};

QString BmpVariant(uint8_t color)
{
    switch (color) {
    case 0: return QStringLiteral("mono");
    case 1: return QStringLiteral("gray");
    case 2: return QStringLiteral("16");
    case 3: return QStringLiteral("256");
    default: return QString();
    }
}

QString Device(const ProgramState& s)
{
    switch (s.OutputFormat) {
    case ofBMP: {
        const QString v = BmpVariant(s.BmpColor);
        return QStringLiteral("bmp") + (v.isEmpty() ? QStringLiteral("16m") : v);
    }
    case ofJPEG: return s.JPEGRGB ? QStringLiteral("jpeg") : QStringLiteral("jpeggray");
    case ofPCX: {
        const QString v = BmpVariant(s.BmpColor);
        return QStringLiteral("pcx") + (v.isEmpty() ? QStringLiteral("24b") : v);
    }
    case ofTIFF:
        return QStringLiteral("tiff")
               + QLatin1String(s.TiffFormat < std::size(kTiffVariants) ? kTiffVariants[s.TiffFormat] : "24nc");
    default: return QStringLiteral("pdfwrite");
    }
}

QString Ending(const ProgramState& s)
{
    switch (s.OutputFormat) {
    case ofBMP: return QStringLiteral("%d.bmp");
    case ofJPEG: return QStringLiteral("%d.jpg");
    case ofPCX: return QStringLiteral("%d.pcx");
    case ofTIFF: return s.TIFFExtension ? QStringLiteral(".tiff") : QStringLiteral(".tif");
    default: return QStringLiteral(".pdf");
    }
}

bool PageByPage(const ProgramState& s)
{
    return s.OutputFormat == ofBMP || s.OutputFormat == ofJPEG || s.OutputFormat == ofPCX;
}

// The output path without the last extension of its file name.
QString Base(const QString& outputPath)
{
    const qsizetype slash = outputPath.lastIndexOf('/');
    const qsizetype dot = outputPath.lastIndexOf('.');
    return dot > slash ? outputPath.left(dot) : outputPath;
}

// The owner password that switches encryption on, or none.
QString OwnerPassword(const ProgramState& s, const QString& runOwnerPassword)
{
    return s.ProtP.isEmpty() ? runOwnerPassword : s.ProtP;
}

// A paper name or size was chosen, rather than "Ghostscript".
bool PaperChosen(const ProgramState& s) { return !s.PaperFormat.isEmpty() || s.PaperW != 0 || s.PaperH != 0; }

// Ghostscript runs the files named on its command line through .runfile;
// redefined in userdict, it first sets an outline entry on the page that
// is about to begin, taking the titles in the order the files run. Without
// a page number the entry leads to the current page, which is the file's
// first, however many pages the files before it had.
QString BookmarkHook(const QStringList& titles)
{
    QStringList strings;
    for (const QString& t : titles)
        strings << PdfTextString(t);
    return QStringLiteral("-c \"/KvBookmarks [ %1 ] def /.runfile { KvBookmarks length 0 gt { "
                          "[ /Title KvBookmarks 0 get /OUT pdfmark "
                          "/KvBookmarks KvBookmarks 1 KvBookmarks length 1 sub getinterval def } if "
                          "//systemdict /.runfile get exec } bind def\"")
        .arg(strings.join(' '));
}

// A name for messages: control characters made visible.
QString Printable(const QString& name)
{
    QString out;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Characters after which Ghostscript would read the rest of the parameter
// file differently: line ends and other control characters, the quote that
// groups words, and a backslash at the end of a line, which joins it with
// the next one.
bool BreaksLine(const QString& name)
{
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == '"')
            return true;
    }
    return name.endsWith('\\');
}

// Words Ghostscript reads as an option, a response file, a device such as
// %pipe% or a pipe, rather than as a file name.
bool ReadsAsCommand(const QString& name)
{
    return name.startsWith('-') || name.startsWith('@') || name.startsWith('%') || name.startsWith('|');
}

void CheckFileName(const QString& name)
{
    QString text;
    if (BreaksLine(name))
        text = LangString(
            "Main", "GsNameBreaksLine",
            "Die Datei %s kann nicht an Ghostscript übergeben werden, weil ihr Name einen Zeilenumbruch, ein Anführungszeichen oder ein anderes Steuerzeichen enthält oder auf einen umgekehrten Schrägstrich endet. Bitte benennen Sie die Datei um.");
    else if (ReadsAsCommand(name))
        text = LangString(
            "Main", "GsNameIsOption",
            "Die Datei %s kann nicht an Ghostscript übergeben werden, weil ihr Name mit „-“, „@“, „%“ oder „|“ beginnt und von Ghostscript als Befehl gelesen würde. Bitte benennen Sie die Datei um.");
    else
        return;
    throw ItemFailure(FillPlaceholders(text, {Printable(name)}));
}

// A setting written as one word of the parameter file.
void CheckSetting(const QString& key, const QString& value)
{
    for (QChar c : value) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == '"' || c == '\\')
            throw UniCodeException(FillPlaceholders(
                LangString(
                    "Main", "GsBadSetting",
                    "Die Einstellung %s enthält ein Leerzeichen, ein Anführungszeichen, einen umgekehrten Schrägstrich oder ein Steuerzeichen und kann nicht an Ghostscript übergeben werden."),
                {key}));
    }
}

// The inputs, each file of a blank-separated list on its own.
QStringList InputFiles(const QString& psInput) { return psInput.split(' ', Qt::SkipEmptyParts); }

// The input files as the user knows them: the aliases made for paths with
// blanks lead back to the real files.
QString InputNames(const QString& psInput)
{
    QStringList names;
    for (const QString& f : InputFiles(psInput)) {
        const QFileInfo info(f);
        const QString real = info.exists() ? info.canonicalFilePath() : QString();
        names << (real.isEmpty() ? f : real);
    }
    return names.join(QStringLiteral(", "));
}

[[noreturn]] void RaiseGsWin32Error(const QString& reason)
{
    throw UniCodeException(FillPlaceholders(
        LangString("Main", "GsWin32Error", "Der Zugriff auf Ghostscript schlug fehl (%s)."), {reason}));
}

// Removes the job's own folder, with its parameter file and whatever
// Ghostscript left in it, however the job ends.
class JobFolderGuard {
public:
    explicit JobFolderGuard(const QString& path) : m_path(path) {}
    ~JobFolderGuard() { RemoveOwnFolder(m_path); }
    JobFolderGuard(const JobFolderGuard&) = delete;
    JobFolderGuard& operator=(const JobFolderGuard&) = delete;

private:
    QString m_path;
};

QString CipherName(platform::PdfCipher cipher)
{
    switch (cipher) {
    case platform::PdfCipher::Rc4_40: return LangString("Main", "Cipher40", "40 Bit");
    case platform::PdfCipher::Rc4_128: return LangString("Main", "Cipher128", "128 Bit");
    default: return LangString("Main", "Cipher256", "256 Bit (AES)");
    }
}

// Why a password cannot be stored by the cipher; empty when it can.
QString PasswordProblem(platform::PdfCipher cipher, const QString& password, const QString& which, QByteArray& bytes)
{
    const platform::PdfPasswordBytes encoded = platform::EncodePdfPassword(cipher, password);
    bytes = encoded.bytes;
    // The message never quotes the password, nor a character of it: it is
    // written to the log too.
    switch (encoded.problem) {
    case platform::PdfPasswordBytes::Character:
        return FillPlaceholders(
            LangString(
                "Main", "PswCharacter",
                "%s enthält ein Zeichen, das die gewählte Verschlüsselung (%s) nicht speichern kann. 40 und 128 Bit nehmen nur Buchstaben westeuropäischer Sprachen, Ziffern und Satzzeichen an, 256 Bit (AES) Zeichen jeder Sprache. Bitte wählen Sie ein anderes Passwort oder 256 Bit (AES)."),
            {which, CipherName(cipher)});
    case platform::PdfPasswordBytes::Length:
        return FillPlaceholders(
            LangString("Main", "PswLength",
                       "%s ist für die gewählte Verschlüsselung (%s) zu lang: sie nimmt höchstens %s Byte an."),
            {which, CipherName(cipher), QString::number(cipher == platform::PdfCipher::Aes256 ? 127 : 32)});
    default: return QString();
    }
}

}  // namespace

bool EncryptionChosen(const ProgramState& state) { return state.OutputFormat == ofPDF && state.Bit != 0; }

int GsPermissions(const ProgramState& s)
{
    int permissions = -4;
    const uint8_t denied = s.Type < s.ProhibitionSet.size() ? s.ProhibitionSet[s.Type] : 0;
    for (int bit = 0; bit < 4; ++bit) {
        if (denied & (1 << bit))
            permissions -= kPermissionCost[s.Bit == 1 ? 0 : 1][bit];
    }
    return permissions;
}

QString PdfProtectionFor(const ProgramState& s, const QString& runOwnerPassword, platform::PdfProtection* protection)
{
    platform::PdfProtection p;
    p.cipher = s.Bit == 1   ? platform::PdfCipher::Rc4_40
               : s.Bit == 2 ? platform::PdfCipher::Rc4_128
                            : platform::PdfCipher::Aes256;
    const QString owner = OwnerPassword(s, runOwnerPassword);
    if (owner.isEmpty())
        return LangString(
            "Main", "NoOwnerPassword",
            "Die PDF-Dateien sollen verschlüsselt werden, doch es gibt kein Passwort zum Abschalten vom Dokumentenschutz. Ohne Passwort wird nichts konvertiert.");
    QString problem = PasswordProblem(
        p.cipher, owner, LangString("Main", "PswNameProt", "Das Passwort zum Abschalten vom Dokumentenschutz"),
        p.ownerPassword);
    if (problem.isEmpty())
        problem = PasswordProblem(p.cipher, s.OpenP,
                                  LangString("Main", "PswNameOpen", "Das Passwort zum Öffnen des PDF-Dokuments"),
                                  p.userPassword);
    if (!problem.isEmpty())
        return problem;
    p.permissions = GsPermissions(s);
    if (protection)
        *protection = p;
    return QString();
}

QString GsNumber(long double value)
{
    // QString::number never consults the locale, so the user's decimal
    // comma cannot reach Ghostscript and nothing process-wide is switched.
    return QString::number(double(value), 'g', 15);
}

QString GsOutputName(const ProgramState& state, const QString& outputPath)
{
    QString base = Base(outputPath);
    base.replace(QLatin1String("%"), QLatin1String("%%"));
    return base + Ending(state);
}

QString GsOutputFile(const ProgramState& state, const QString& outputPath, int page)
{
    QString ending = Ending(state);
    if (PageByPage(state))
        ending.replace(QLatin1String("%d"), QString::number(page));
    return Base(outputPath) + ending;
}

QString GsFirstOutputFile(const ProgramState& state, const QString& outputPath)
{
    return GsOutputFile(state, outputPath, 1);
}

QString PdfTextString(const QString& text)
{
    QByteArray utf16("\xFE\xFF");
    for (QChar c : text)
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xFF);
    return QLatin1Char('<') + QString::fromLatin1(utf16.toHex().toUpper()) + QLatin1Char('>');
}

QStringList GsCommandOptions(const ProgramState& state)
{
    // Safe mode keeps the PostScript from reaching any file but its input
    // and output, and from starting programs.
    QStringList options{QStringLiteral("-dSAFER")};
    // The paper lines only set a default that nearly every producer
    // (office, groff, dvips, printer drivers) overrides with its own page
    // size: fixed media keeps the chosen paper, and each page is scaled to
    // fit it.
    if (PaperChosen(state))
        options << QStringLiteral("-dFIXEDMEDIA") << QStringLiteral("-dPSFitPage");
    return options;
}

QStringList GsParameterLines(const ProgramState& s, const QString& psInput, const QString& outputPath,
                             const QString& /*runOwnerPassword*/, const QStringList& bookmarks)
{
    const QString outputName = GsOutputName(s, outputPath);
    CheckFileName(outputName);
    if (InputFiles(psInput).isEmpty())
        CheckFileName(psInput);
    for (const QString& f : InputFiles(psInput))
        CheckFileName(f);

    QStringList lines;
    const bool pdf = s.OutputFormat == ofPDF;
    const int bitIndex = s.Bit <= 2 ? s.Bit : 0;

    if (pdf) {
        if (s.AcroVer <= 2)
            lines << QStringLiteral("-dCompatibilityLevel#") + QLatin1String(kCompatibility[bitIndex][s.AcroVer]);
        if (s.Grafikqu == 0) {
            lines << QStringLiteral("-dDownsampleColorImages#false") << QStringLiteral("-dDownsampleGrayImages#false")
                  << QStringLiteral("-dDownsampleMonoImages#false");
        } else if (s.Grafikqu <= 4) {
            const QString r = QLatin1String(kResolutions[s.Grafikqu - 1]);
            lines << QStringLiteral("-dColorImageResolution#") + r << QStringLiteral("-dDownsampleColorImages#true")
                  << QStringLiteral("-dDownsampleGrayImages#true") << QStringLiteral("-dGrayImageResolution#") + r
                  << QStringLiteral("-dDownsampleMonoImages#true") << QStringLiteral("-dMonoImageResolution#") + r;
        }
    }

    // The passwords and the permissions never reach Ghostscript: its
    // pdfwrite copies its options into a comment of the PDF, outside the
    // encryption. The file is encrypted after Ghostscript has written it.

    if (PageByPage(s))
        lines << QStringLiteral("-r%1x%2").arg(s.DPIx).arg(s.DPIy);
    if (s.OutputFormat == ofTIFF)
        lines << QStringLiteral("-r%1").arg(s.TIFFQual);

    if (!s.PaperFormat.isEmpty()) {
        CheckSetting(QStringLiteral("PaperFormat"), s.PaperFormat);
        lines << QStringLiteral("-sPAPERSIZE#") + s.PaperFormat;
    } else if (s.PaperW != 0 || s.PaperH != 0) {
        const long double factor = s.PaperMeasure < std::size(kPaperFactor) ? kPaperFactor[s.PaperMeasure] : 1.0L;
        lines << QStringLiteral("-dDEVICEWIDTHPOINTS#") + GsNumber(static_cast<long double>(s.PaperW) * factor)
              << QStringLiteral("-dDEVICEHEIGHTPOINTS#") + GsNumber(static_cast<long double>(s.PaperH) * factor);
    }

    lines << QStringLiteral("-q") << QStringLiteral("-dNOPAUSE") << QStringLiteral("-dBATCH");
    if (s.OutputFormat == ofJPEG)
        lines << QStringLiteral("-dJPEGQ=%1").arg(s.JPEGQual);
    lines << QStringLiteral("-sDEVICE#") + Device(s);
    // The whole word is quoted: Ghostscript keeps quotes that stand inside
    // a word and would look for a file whose name begins with one.
    lines << QStringLiteral("\"-sOutputFile#") + outputName + '"';
    lines << QStringLiteral("-c save pop");
    if (pdf && !bookmarks.isEmpty() && bookmarks.size() == InputFiles(psInput).size())
        lines << BookmarkHook(bookmarks);
    lines << QStringLiteral("-f") << psInput;
    return lines;
}

std::optional<GsVersionWarning> GsVersionCheck(const ProgramState& state, int required)
{
    const TGhostscript* gs = state.ChosenGhostscript;
    const int major = required / 100;
    const int minor = required % 100;
    if (!gs || !gs->IsOlderThan(major, minor))
        return std::nullopt;
    GsVersionWarning w;
    w.title = FillPlaceholders(
        LangString(
            "Main", "CheckGsVer1",
            "Für diese PDF-Erstellung mit Verschlüsselung wird mindestens die Version %s von Ghostscript benötigt."),
        {QStringLiteral("%1.%2").arg(major).arg(minor)});
    w.text = LangString("Main", "CheckGsVer2",
                        "Die erstellten PDF enthalten entweder keine Verschlüsselung, oder sind fehlerhaft.")
             + ' '
             + LangString("Main", "CheckGsVer3",
                          "Sie können die verwendete Ghostscript-Installation in den Optionen überprüfen.");
    return w;
}

void CheckGsVer(ProgramState& state, int required)
{
    try {
        if (const auto w = GsVersionCheck(state, required))
            MessageDlg(w->title, w->text, mtError, MsgButtons({mbOK}), 0);
    } catch (...) {
        // Only a warning: the run goes on whatever happened here.
    }
}

QString GsMessageFromOutput(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split('\n');
    QStringList picked;
    for (QString line : lines) {
        line = line.trimmed();
        // Ghostscript's error line, its "****" notes and the OS error behind
        // a failed open; the stack dumps in between mean nothing to a user.
        if (line.startsWith(QLatin1String("Error:")) || line.contains(QLatin1String("****"))
            || line.startsWith(QLatin1String("Last OS error")) || line.contains(QLatin1String("Unrecoverable error")))
            picked << line;
    }
    if (picked.isEmpty()) {
        for (auto it = lines.crbegin(); it != lines.crend() && picked.size() < 5; ++it) {
            if (!it->trimmed().isEmpty())
                picked.prepend(it->trimmed());
        }
    }
    QString text = picked.join('\n');
    constexpr qsizetype kMaxLength = 2000;
    if (text.size() > kMaxLength)
        text = text.left(kMaxLength) + QStringLiteral(" …");
    return text;
}

void PsToPdf(ProgramState& state, bool tagHeader, const QString& psInput, const QString& outputPath,
             const QString& runOwnerPassword, GsJobFiles* files)
{
    WriteProtocol(QStringLiteral("Start PS to PDF"));
    // Refuse unusable names before anything is touched.
    GsParameterLines(state, psInput, outputPath, runOwnerPassword);
    const QString source = files && !files->source.isEmpty() ? files->source : InputNames(psInput);
    // A PDF that is to be encrypted is encrypted or not delivered at all.
    std::optional<platform::PdfProtection> protection;
    if (EncryptionChosen(state)) {
        protection.emplace();
        const QString problem = PdfProtectionFor(state, runOwnerPassword, &*protection);
        if (!problem.isEmpty())
            throw ItemFailure(problem);
    }
    OutputStaging staging(state, outputPath);
    QStringList lines = GsParameterLines(state, psInput, staging.GhostscriptOutputPath(), runOwnerPassword,
                                         files ? files->bookmarks : QStringList());

    if (tagHeader && state.OutputFormat == ofPDF) {
        const QString title = GetDocTitle(state, outputPath);
        SetPSFileTags(psInput, QString(), title);
        // The header line carries the title only as far as PDFDocEncoding
        // reaches (Cyrillic or Chinese letters would become "?"), and for
        // several inputs Ghostscript takes the title of the header it read
        // last: the title is given once more after all inputs, as UTF-16.
        lines << QStringLiteral("-c [ /Title %1 /DOCINFO pdfmark").arg(PdfTextString(title));
    }

    // Each job has a folder of its own in the data folder, so that jobs of
    // programs running side by side never meet: it holds the parameter file
    // and is Ghostscript's temporary folder, the only one its safe mode then
    // lets a PostScript file reach besides its input and output.
    try {
        SecureDataFolder();
    } catch (const platform::Failure& refusal) {
        WriteProtocol(QStringLiteral("Fehler beim Öffnen von ParamFile: ") + FailureText(refusal));
        throw;
    }
    QString reason;
    const QString jobFolder =
        CreateOwnTempFolder(GetDataFolder(), platform::ProcessNamePrefix(QLatin1String(kJobFolderKind)), &reason);
    const JobFolderGuard removeJobFolder(jobFolder);
    if (jobFolder.isEmpty()) {
        WriteProtocol(QStringLiteral("Fehler beim Öffnen von ParamFile: ") + reason);
        throw platform::Failure(platform::FailureKind::CannotCreate, GetDataFolder(), reason);
    }
    const QString paramPath = jobFolder + QStringLiteral("/paramgs.inf");
    WriteProtocol(QStringLiteral("Param: ") + paramPath);

    {
        // Made new, never through a link, readable by the user alone from
        // its first byte on.
        QFile param;
        const platform::MadeEntry made = platform::CreateNewFile(paramPath, &param);
        if (!made.made) {
            WriteProtocol(QStringLiteral("Fehler beim Öffnen von ParamFile: ") + made.error);
            throw platform::Failure(platform::FailureKind::CannotCreate, paramPath, made.error);
        }
        for (const QString& line : lines) {
            const QByteArray bytes = line.toLocal8Bit() + "\r\n";
            if (param.write(bytes) != bytes.size())
                throw platform::Failure(platform::FailureKind::CannotWrite, paramPath, param.errorString());
            if (line.startsWith(QLatin1String("\"-sOutputFile#")))
                WriteProtocol(QStringLiteral("Create Outfile to: ") + GsOutputName(state, outputPath));
            else if (line == QLatin1String("-f"))
                WriteProtocol(QStringLiteral("Create PDF from ") + psInput);
        }
        if (!param.flush())
            throw platform::Failure(platform::FailureKind::CannotWrite, paramPath, param.errorString());
        param.close();
    }

    if (!state.ChosenGhostscript)
        RaiseGsWin32Error(QStringLiteral("gs: ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    int exitCode = 0;
    QByteArray output;
    {
        const QString exe = state.ChosenGhostscript->ExePath();
        WriteProtocol(exe);
        WriteProtocol(QStringLiteral("paramfile: ") + paramPath);
        platform::ChildLimits limits;
        limits.timeoutSeconds = state.JobTimeout;
        // A job run beside others is cancelled through the limits its worker
        // set; the program state belongs to the thread of the window.
        const platform::ChildLimits* outer = platform::CurrentJobLimits();
        if (outer && outer->cancelled)
            limits.cancelled = outer->cancelled;
        else
            limits.cancelled = [&state] { return state.CancelRequested; };
        // Ghostscript's temporary files go to the job's own folder: safe mode
        // lets a PostScript file reach the temporary folder, which must hold
        // nothing of the user's.
        limits.environment = QStringList{QStringLiteral("TMPDIR=") + jobFolder};
        platform::ChildOutcome run =
            ShellExecuteAndWait(exe, GsCommandOptions(state) << QLatin1Char('@') + paramPath, limits);
        exitCode = run.end == platform::ChildEnd::Exited ? run.exitCode : -1;
        output = std::move(run.output);
        if (run.end == platform::ChildEnd::Cancelled || run.end == platform::ChildEnd::TimedOut) {
            WriteProtocol(QStringLiteral("Ghostscript ended: ")
                          + (run.end == platform::ChildEnd::Cancelled ? QStringLiteral("cancelled")
                                                                      : QStringLiteral("time limit")));
            throw ItemFailure(JobStoppedMessage(source, run.end == platform::ChildEnd::TimedOut, state.JobTimeout));
        }
        if (run.end == platform::ChildEnd::NotStarted) {
            const QFileInfo info(exe);
            const int error = !info.exists() ? ENOENT : (!info.isExecutable() ? EACCES : ENOEXEC);
            RaiseGsWin32Error(exe + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
        }
        WriteProtocol(QStringLiteral("Ghost OK"));
    }

    const QString message = GsMessageFromOutput(output);
    if (exitCode != 0) {
        WriteProtocol(QStringLiteral("Ghostscript exit code %1: %2").arg(exitCode).arg(message));
        QString text =
            FillPlaceholders(LangString("Main", "GsConvertError",
                                        "Ghostscript konnte die Datei %s nicht umwandeln. Meldung von Ghostscript:"),
                             {source});
        if (message.isEmpty())
            text += '\n'
                    + FillPlaceholders(LangString("Main", "GsExitCode", "Ghostscript endete mit dem Code %s."),
                                       {QString::number(exitCode)});
        else
            text += '\n' + message;
        throw ItemFailure(text);
    }
    staging.Seal(protection ? &*protection : nullptr);
    staging.Place(source, protection ? protection->userPassword : QByteArray(), message, files);
}
