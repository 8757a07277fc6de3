#include "core/DesktopOpen.h"

#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "platform/MailClient.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <functional>

namespace {

void TellNoProgram(const QString& target)
{
    WriteProtocol(QStringLiteral("Kein Programm zum Öffnen: ") + target);
    MessageDlg(
        QString(),
        FillPlaceholders(
            LangString(
                "Main", "NoProgramFor",
                "Auf diesem Desktop ist kein Programm eingerichtet, das Folgendes öffnet:%sBitte öffnen Sie es von Hand."),
            {QStringLiteral("\n\n") + target + QStringLiteral("\n\n")}),
        mtWarning, MsgButtons({mbOK}));
}

void TellNoMailProgram(const QString& address, const QString& attachment)
{
    WriteProtocol(QStringLiteral("Kein Mailprogramm: ") + address);
    QString text = LangString(
        "Main", "NoMailProgram",
        "Es ließ sich kein Mailprogramm starten. Bitte schreiben Sie von Hand an:%sund hängen Sie diese Datei an:%s");
    text = FillPlaceholders(text, {QStringLiteral("\n\n") + address + QStringLiteral("\n\n")});
    text = FillPlaceholders(text, {QStringLiteral("\n\n") + attachment});
    MessageDlg(QString(), text, mtWarning, MsgButtons({mbOK}));
}

// Starts one of the desktop's xdg programs. It says with its exit status
// whether the desktop had a program for the target; without a desktop of
// its own it also runs that program until it is closed. So it is watched,
// not waited for: failed() is called when it cannot start or ends with an
// error. It is never killed, not even when this program ends, and what it
// writes goes nowhere, so that it can never stall on a full pipe.
void StartWatched(const QString& program, const QStringList& arguments, const std::function<void()>& failed)
{
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed();
    });
    process->start();
}

}  // namespace

bool OpenOnDesktop(const QString& target)
{
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    const QString shown = url.isLocalFile() ? url.toLocalFile() : target;
    if (url.isLocalFile() && !QFileInfo::exists(shown)) {
        MessageDlg(QString(),
                   FillPlaceholders(LangString("Main", "FileNotFound", "Die Datei %s wurde nicht gefunden."),
                                    {QStringLiteral("\n\n") + shown + QStringLiteral("\n\n")}),
                   mtInformation, MsgButtons({mbOK}));
        return false;
    }
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        TellNoProgram(shown);
        return false;
    }
    StartWatched(xdgOpen, {url.toString()}, [shown] { TellNoProgram(shown); });
    return true;
}

bool ComposeMailOnDesktop(const QString& address, const QString& subject, const QString& attachment)
{
    const platform::MailCommand command = platform::ComposeMailCommand(address, subject, attachment);
    if (command.program.isEmpty()) {
        TellNoMailProgram(address, attachment);
        return false;
    }
    // xdg-email ends with an error when the desktop has no mail program.
    StartWatched(command.program, command.arguments, [address, attachment] { TellNoMailProgram(address, attachment); });
    return true;
}
