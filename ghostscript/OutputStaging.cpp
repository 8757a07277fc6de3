#include "ghostscript/OutputStaging.h"

#include "core/LanguageFile.h"
#include "core/OwnFiles.h"
#include "core/PathAliases.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "ghostscript/GhostscriptJob.h"
#include "ghostscript/OutputCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool PageByPage(const ProgramState& s)
{
    return s.OutputFormat == ofBMP || s.OutputFormat == ofJPEG || s.OutputFormat == ofPCX;
}

[[noreturn]] void NotPlaced(const QString& output, const QString& reason)
{
    throw ItemFailure(FillPlaceholders(
        LangString("Main", "OutputNotPlaced", "Die Ausgabedatei %s kann nicht angelegt werden (%s)."), {output, reason}));
}

}  // namespace

OutputStaging::OutputStaging(const ProgramState& state, const QString& outputPath)
    : m_state(state), m_outputPath(outputPath)
{
    const qsizetype slash = outputPath.lastIndexOf('/');
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : outputPath.left(slash);
    QString reason;
    m_folder = CreateOwnTempFolder(folder, QStringLiteral(".kalvinora-"), &reason);
    if (m_folder.isEmpty())
        NotPlaced(GsFirstOutputFile(state, outputPath), reason);
    QString reach = m_folder;
    if (reach.contains('=')) {
        m_alias = MakePathAlias(m_folder);
        if (!m_alias.isEmpty())
            reach = m_alias;
    }
    m_ghostscriptPath = reach + QStringLiteral("/out.ps");
}

OutputStaging::~OutputStaging()
{
    if (!m_alias.isEmpty())
        RemovePathAlias(m_alias);
    RemoveOwnFolder(m_folder);
}

void OutputStaging::Place(const QString& source, const QByteArray& password, const QString& gsMessage,
                          GsJobFiles* files)
{
    const QString staged = m_folder + QStringLiteral("/out.ps");
    // What Ghostscript wrote, with the name each file is to have.
    QList<QPair<QString, QString>> pages;
    if (PageByPage(m_state)) {
        for (int page = 1;; ++page) {
            const QString file = GsOutputFile(m_state, staged, page);
            if (!QFileInfo::exists(file))
                break;
            pages.append({file, GsOutputFile(m_state, m_outputPath, page)});
        }
    } else if (const QString file = GsOutputFile(m_state, staged); QFileInfo::exists(file)) {
        pages.append({file, GsOutputFile(m_state, m_outputPath)});
    }

    if (pages.isEmpty()) {
        const QString expected = GsFirstOutputFile(m_state, m_outputPath);
        WriteProtocol(QStringLiteral("Ghostscript wrote no output: ") + expected);
        QString text = FillPlaceholders(
            LangString("Main", "GsNoOutput", "Ghostscript hat aus der Datei %s keine Ausgabedatei erzeugt (erwartet: %s)."),
            {source, expected});
        if (!gsMessage.isEmpty())
            text += '\n' + gsMessage;
        throw ItemFailure(text);
    }

    // Every file is looked at, and every name asked for, before the first
    // takes its place: an output is there whole or not at all.
    for (const auto& [file, target] : std::as_const(pages)) {
        const QString problem = OutputProblem(file, m_state.OutputFormat, password);
        if (!problem.isEmpty()) {
            WriteProtocol(QStringLiteral("Unvollständige Ausgabe verworfen: ") + target + QStringLiteral(": ") + problem);
            QString text = FillPlaceholders(
                LangString("Main", "OutputDamaged", "Ghostscript hat die Ausgabedatei %s nicht vollständig geschrieben (%s); sie wurde gelöscht. Ist der Datenträger voll?"),
                {target, problem});
            if (!gsMessage.isEmpty())
                text += '\n' + gsMessage;
            throw ItemFailure(text);
        }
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
        if (files)
            files->written << target;
    }
}
