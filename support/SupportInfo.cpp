/*
 * Assembles the support archive. SupportSystemFacts::Current gathers the machine's facts, and
 * SystemInfoLines turns them into the lines of system.txt together with the program version,
 * GetWordInfo's line, the printers and the Ghostscript installations. CreateSupportInfo writes
 * that file and packs it with the log and settings through TCABFile, and SaveSupportInfo copies
 * the finished archive to the place the user chose.
 */
#include "support/SupportInfo.h"

#include "core/LanguageFile.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "ghostscript/UGhostscript.h"
#include "platform/SystemInfo.h"
#include "platform/SystemPaths.h"
#include "support/CABFile.h"
#include "support/OfficeDetection.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

SupportSystemFacts SupportSystemFacts::Current()
{
    SupportSystemFacts facts;
    facts.systemName = platform::SystemName();
    facts.memoryBytes = platform::PhysicalMemory();
    facts.screenSize = platform::ScreenSize();
    facts.screenDpi = GetScreenDPI();
    facts.now = QDateTime::currentDateTime();
    facts.programPath = platform::ProgramFilePath();
    return facts;
}

QString MemoryLine(qint64 bytes)
{
    // Whole mebibytes, always with the thousands separators of the locale.
    QLocale locale;
    // Cleared so the separators appear even where the default locale omits them: 8589934592 bytes
    // give 8192, shown as "8,192MB" in an English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Integer division drops the remainder, so 1.5 MiB reads as 1MB.
    return QStringLiteral("Memory Available to Windows: ") + locale.toString(bytes / 1048576) + QStringLiteral("MB");
}

QStringList SystemInfoLines(const SupportSystemFacts& facts, const TGhostscriptPool* ghostscripts)
{
    QStringList lines;
    lines << QStringLiteral("Version ") + GetFileVersionText(QStringLiteral("%d.%d.%d.%d"));
    lines << facts.systemName;
    lines << MemoryLine(facts.memoryBytes);
    // Without a screen (no display) the size reads 0 x 0.
    lines << QStringLiteral("Screen: %1 x %2 / %3 DPI")
                 .arg(qMax(0, facts.screenSize.width()))
                 .arg(qMax(0, facts.screenSize.height()))
                 .arg(facts.screenDpi);
    lines << LocaleTimestamp(facts.now);
    lines << QStringLiteral("ParamStr: ") + facts.programPath;
    lines << QString();
    lines << GetWordInfo();
    lines << QString();
    // GetPrinterlist appends its lines to the list itself.
    GetPrinterlist(lines);
    lines << QString();
    // With a null pool the blank line above is still written, followed by nothing.
    if (ghostscripts) {
        for (int i = 0; i < ghostscripts->Count(); ++i)
            lines << ghostscripts->Item(i)->DisplayName();
    }
    return lines;
}

QString CreateSupportInfo(const TGhostscriptPool* ghostscripts)
{
    const QString folder = GetDataFolder();
    const QString target = folder + QStringLiteral("SupportInfo.CAB");

    const QString systemFile = folder + QStringLiteral("system.txt");
    QByteArray text;
    for (const QString& line : SystemInfoLines(SupportSystemFacts::Current(), ghostscripts))
        text += line.toUtf8() + "\r\n";
    // Written to a temporary file and committed, so a failed write leaves an earlier system.txt
    // untouched.
    QSaveFile out(systemFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw UniCodeException(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(systemFile, out.errorString()));

    TCABFile cab;
    cab.Add(systemFile);
    cab.Add(folder + QStringLiteral("protokoll.txt"));
    cab.Add(folder + QStringLiteral("settings.ini"));
    cab.CABFile = target;
    // Files that are not there (no log written yet, no settings saved yet)
    // are simply left out.
    for (qsizetype i = cab.Entries.size() - 1; i >= 0; --i) {
        if (!QFileInfo(cab.Entries[i].Name).isFile())
            cab.Entries.removeAt(i);
    }
    // The result is not checked: a failed build raises ECABFileError, so reaching the return means
    // the archive was written.
    cab.Build();
    return target;
}

void SaveSupportInfo(const TGhostscriptPool* ghostscripts, const QString& target)
{
    const QString archive = CreateSupportInfo(ghostscripts);
    QFile source(archive);
    if (!source.open(QIODevice::ReadOnly))
        throw UniCodeException(source.fileName() + QStringLiteral(": ") + source.errorString());
    // Written beside the target and then put in its place, so that a failed
    // copy leaves an existing file as it was.
    QSaveFile copy(target);
    // The written count is compared with the size of the source file, so a short write fails
    // before commit and the target stays as it was.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(source.readAll()) != source.size() || !copy.commit())
        throw UniCodeException(
            FillPlaceholders(LangString("Option", "SupportSaveFailed", "Die Datei %s konnte nicht geschrieben werden."),
                             {target})
            + QStringLiteral("\n") + copy.errorString());
}
