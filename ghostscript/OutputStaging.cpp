/*
 * Stages a Ghostscript job's files in a private folder beside the output and moves them into place
 * only once they pass. The constructor makes the folder and the path Ghostscript writes to. For
 * PDF output, Seal blanks the command-line comment and, when asked, replaces the file with an
 * encrypted copy that is read back and checked. Place gathers every file written, checks each one
 * and clears its name with the caller, and only then renames them to their final names. Seal must
 * run before Place for its result to count, and the destructor removes the folder with whatever
 * was not moved out.
 */
#include "ghostscript/OutputStaging.h"

#include "core/LanguageFile.h"
#include "core/OwnFiles.h"
#include "core/PathAliases.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "ghostscript/GhostscriptJob.h"
#include "ghostscript/OutputCheck.h"
#include "platform/PdfDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Formats Ghostscript writes as one file per page, the name holding the page number; any other
// format is staged as one file.
bool PageByPage(const ProgramState& s)
{
    return s.OutputFormat == ofBMP || s.OutputFormat == ofJPEG || s.OutputFormat == ofPCX;
}

// The language file's text, with its German default, takes the output name and the reason for its
// two %s.
[[noreturn]] void NotPlaced(const QString& output, const QString& reason)
{
    throw ItemFailure(
        FillPlaceholders(LangString("Main", "OutputNotPlaced", "Die Ausgabedatei %s kann nicht angelegt werden (%s)."),
                         {output, reason}));
}

// The file failed; what Ghostscript said, if anything, follows the reason on
// a line of its own.
[[noreturn]] void FailWithGsMessage(QString text, const QString& gsMessage)
{
    if (!gsMessage.isEmpty())
        text += '\n' + gsMessage;
    throw ItemFailure(text);
}

// Ghostscript's pdfwrite copies its command line into a comment after the
// PDF's header ("%%Invocation:", continued on "%%+" lines); it names the
// output's folder, and any value given in the "-sName#value" form. The
// comment is overwritten with blanks where it stands, so that no offset of
// the file changes. False when the file cannot be rewritten.
bool BlankInvocationComment(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The comment stands right after the header, before the first object.
    QByteArray head = file.read(64 * 1024);
    // Only the first 64 KiB are searched, and a comment starting beyond them is left as it is. The
    // leading line break anchors the match at a line start; start points at it, so end begins on
    // the comment's first '%'.
    const qsizetype start = head.indexOf("\n%%Invocation:");
    if (start < 0)
        return true;
    qsizetype end = start + 1;
    bool changed = false;
    while (end < head.size() && head[end] == '%') {
        // Lines continue the comment while they begin with "%%+" or another "%%Invocation:"; any
        // other line ends it.
        const bool continued = head.mid(end, 3) == "%%+" || head.mid(end, 13) == "%%Invocation:";
        if (!continued)
            break;
        qsizetype lineEnd = end;
        while (lineEnd < head.size() && head[lineEnd] != '\n' && head[lineEnd] != '\r')
            ++lineEnd;
        // From the second character on, each line is blanked up to its line break, so it stays a
        // comment and keeps its length: "%%Invocation: gs" becomes '%' and 15 blanks.
        for (qsizetype i = end + 1; i < lineEnd; ++i)
            head[i] = ' ';
        changed = true;
        end = lineEnd;
        // Line breaks are kept and skipped, "\r\n" included.
        while (end < head.size() && (head[end] == '\n' || head[end] == '\r'))
            ++end;
    }
    if (!changed)
        return true;
    // Only the prefix up to the comment's end is written back at offset 0, with its length
    // unchanged, so every byte offset of the PDF stays valid.
    return file.seek(0) && file.write(head.left(end)) == end && file.flush();
}

QString ExpectedEncryption(const platform::PdfProtection& p, const platform::PdfFacts& facts)
{
    // V 5 and R 6 stand for AES-256, taken for any cipher other than the two RC4 ones.
    int V = 5, R = 6;
    if (p.cipher == platform::PdfCipher::Rc4_40)
        V = 1, R = 2;
    else if (p.cipher == platform::PdfCipher::Rc4_128)
        V = 2, R = 3;
    // The read-back file must be encrypted with exactly that V and R, and use AES only for
    // AES-256.
    if (!facts.encrypted || facts.V != V || facts.R != R || facts.aes != (p.cipher == platform::PdfCipher::Aes256))
        return QStringLiteral("the PDF does not carry the chosen encryption (V %1, R %2)").arg(V).arg(R);
    // An open password must be asked for exactly when a user password was set.
    if (facts.needsOpenPassword != !p.userPassword.isEmpty())
        return facts.needsOpenPassword ? QStringLiteral("the PDF asks for an open password that was not set")
                                       : QStringLiteral("the PDF opens without its open password");
    return QString();
}

}  // namespace

OutputStaging::OutputStaging(const ProgramState& state, const QString& outputPath)
    : m_state(state), m_outputPath(outputPath)
{
    // The output's folder: "." for a bare name, "/" for a file in the root. Staging there keeps
    // each file on the output's file system, where a rename can move it.
    const qsizetype slash = outputPath.lastIndexOf('/');
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : outputPath.left(slash);
    QString reason;
    m_folder = CreateOwnTempFolder(folder, QStringLiteral(".kalvinora-"), &reason);
    // Without a folder the job cannot begin; the failure names the first file the output would
    // have.
    if (m_folder.isEmpty())
        NotPlaced(GsFirstOutputFile(state, outputPath), reason);
    QString reach = m_folder;
    // A path holding '=' reaches Ghostscript through an alias from MakePathAlias; when none can be
    // made, the real path is used.
    if (reach.contains('=')) {
        m_alias = MakePathAlias(m_folder);
        if (!m_alias.isEmpty())
            reach = m_alias;
    }
    // The ".ps" ending is replaced by the format's ending in GsOutputFile, just as for the real
    // output path.
    m_ghostscriptPath = reach + QStringLiteral("/out.ps");
}

OutputStaging::~OutputStaging()
{
    // The alias goes first, then the folder with every file still in it.
    if (!m_alias.isEmpty())
        RemovePathAlias(m_alias);
    RemoveOwnFolder(m_folder);
}

void OutputStaging::Seal(const platform::PdfProtection* protection)
{
    if (m_state.OutputFormat != ofPDF)
        return;
    // The staged file is found through the real folder, not the alias.
    const QString staged = GsOutputFile(m_state, m_folder + QStringLiteral("/out.ps"));
    // A missing or damaged PDF is left for Place, which reports it together with Ghostscript's
    // message.
    if (!QFileInfo::exists(staged) || !OutputProblem(staged, ofPDF).isEmpty())
        return;
    const QString target = GsOutputFile(m_state, m_outputPath);
    // The comment is blanked before encryption, so the encrypted copy never holds it.
    if (!BlankInvocationComment(staged))
        NotPlaced(target, QFile(staged).errorString());
    if (!protection) {
        // m_sealed marks the file checked here; Place does not check it again.
        m_sealed = staged;
        return;
    }
    const QString encrypted = m_folder + QStringLiteral("/encrypted.pdf");
    QString problem = platform::EncryptPdf(staged, encrypted, *protection);
    if (problem.isEmpty()) {
        // The copy is read back with the user password when one is set, else with the owner
        // password, and must open and carry the encryption asked for.
        const platform::PdfFacts facts = platform::InspectPdf(
            encrypted, protection->userPassword.isEmpty() ? protection->ownerPassword : protection->userPassword);
        problem = facts.opens ? ExpectedEncryption(*protection, facts) : facts.problem;
    }
    // The checked copy takes the staged file's name, so Place finds the output where Ghostscript
    // left it.
    if (problem.isEmpty()
        && std::rename(QFile::encodeName(encrypted).constData(), QFile::encodeName(staged).constData()) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    if (problem.isEmpty())
        m_sealed = staged;
    // On any failure the unencrypted staged file stays in the folder and is removed with it;
    // nothing reaches the output's name.
    if (!problem.isEmpty()) {
        WriteProtocol(QStringLiteral("Verschlüsselung fehlgeschlagen: ") + target + QStringLiteral(": ") + problem);
        throw ItemFailure(FillPlaceholders(
            LangString("Main", "OutputNotEncrypted",
                       "Die Ausgabedatei %s konnte nicht verschlüsselt werden (%s); sie wurde nicht gespeichert."),
            {target, problem}));
    }
}

void OutputStaging::Place(const QString& source, const QByteArray& password, const QString& gsMessage,
                          GsJobFiles* files)
{
    const QString staged = m_folder + QStringLiteral("/out.ps");
    // What Ghostscript wrote, with the name each file is to have.
    QList<QPair<QString, QString>> pages;
    if (PageByPage(m_state)) {
        // Pages are counted from 1 up to the first missing number; files after a gap are not
        // moved.
        for (int page = 1;; ++page) {
            const QString file = GsOutputFile(m_state, staged, page);
            if (!QFileInfo::exists(file))
                break;
            pages.append({file, GsOutputFile(m_state, m_outputPath, page)});
        }
    } else if (const QString file = GsOutputFile(m_state, staged); QFileInfo::exists(file)) {
        pages.append({file, GsOutputFile(m_state, m_outputPath)});
    }

    // The protocol gets the expected name; the user's message names the source and the expected
    // file.
    if (pages.isEmpty()) {
        const QString expected = GsFirstOutputFile(m_state, m_outputPath);
        WriteProtocol(QStringLiteral("Ghostscript wrote no output: ") + expected);
        FailWithGsMessage(
            FillPlaceholders(LangString("Main", "GsNoOutput",
                                        "Ghostscript hat aus der Datei %s keine Ausgabedatei erzeugt (erwartet: %s)."),
                             {source, expected}),
            gsMessage);
    }

    // Every file is looked at, and every name asked for, before the first
    // takes its place: an output is there whole or not at all.
    for (const auto& [file, target] : std::as_const(pages)) {
        // A sealed PDF was already checked by Seal, perhaps in encrypted form, and is not opened
        // again.
        const QString problem = file == m_sealed ? QString() : OutputProblem(file, m_state.OutputFormat, password);
        if (!problem.isEmpty()) {
            WriteProtocol(QStringLiteral("Unvollständige Ausgabe verworfen: ") + target + QStringLiteral(": ")
                          + problem);
            FailWithGsMessage(
                FillPlaceholders(
                    LangString(
                        "Main", "OutputDamaged",
                        "Ghostscript hat die Ausgabedatei %s nicht vollständig geschrieben (%s); sie wurde gelöscht. Ist der Datenträger voll?"),
                    {target, problem}),
                gsMessage);
        }
        // The refusal is asked for each target name, each page of a page-by-page output included;
        // any text it returns becomes the failure as it stands.
        if (files && files->refusal) {
            const QString refusal = files->refusal(target);
            if (!refusal.isEmpty())
                throw ItemFailure(refusal);
        }
    }

    for (const auto& [file, target] : std::as_const(pages)) {
        // A rename replaces the name itself: an older file of that name is
        // replaced whole, and a link of that name is replaced, never
        // written through.
        if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0)
            NotPlaced(target, QString::fromLocal8Bit(std::strerror(errno)));
        // A name joins written only after its rename has succeeded, so after a failed rename the
        // list holds the pages already moved.
        if (files)
            files->written << target;
    }
}
