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

namespace {

void TellNoProgram(const QString& target)
{
    WriteProtocol(QStringLiteral("Kein Programm zum Öffnen: ") + target);
    MessageDlg(QString(),
               ReplaceFirst(LangString("Main", "NoProgramFor",
                                       "Auf diesem Desktop ist kein Programm eingerichtet, das Folgendes öffnet:%sBitte öffnen Sie es von Hand."),
                            QStringLiteral("%s"), QStringLiteral("\n\n") + target + QStringLiteral("\n\n")),
               mtWarning, MsgButtons({mbOK}));
}

}  // namespace

bool OpenOnDesktop(const QString& target)
{
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    const QString shown = url.isLocalFile() ? url.toLocalFile() : target;
    if (url.isLocalFile() && !QFileInfo::exists(shown)) {
        MessageDlg(QString(),
                   ReplaceFirst(LangString("Main", "FileNotFound", "Die Datei %s wurde nicht gefunden."), QStringLiteral("%s"),
                                QStringLiteral("\n\n") + shown + QStringLiteral("\n\n")),
                   mtInformation, MsgButtons({mbOK}));
        return false;
    }
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        TellNoProgram(shown);
        return false;
    }
    // xdg-open says with its exit status whether the desktop had a program
    // for the target; without a desktop of its own it also runs that program
    // until it is closed. So it is watched, not waited for: the answer comes
    // when it ends. It is never killed, not even when this program ends,
    // and what it writes goes nowhere, so that it can never stall on a full
    // pipe.
    auto* process = new QProcess;
    process->setProgram(xdgOpen);
    process->setArguments({url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, shown](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || exitCode != 0)
            TellNoProgram(shown);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, shown](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        TellNoProgram(shown);
    });
    process->start();
    return true;
}

bool ComposeMailOnDesktop(const QString& address, const QString& subject, const QString& attachment)
{
    if (platform::ComposeMail(address, subject, attachment))
        return true;
    WriteProtocol(QStringLiteral("Kein Mailprogramm: ") + address);
    QString text = LangString("Main", "NoMailProgram",
                              "Es ließ sich kein Mailprogramm starten. Bitte schreiben Sie von Hand an:%sund hängen Sie diese Datei an:%s");
    text = ReplaceFirst(text, QStringLiteral("%s"), QStringLiteral("\n\n") + address + QStringLiteral("\n\n"));
    text = ReplaceFirst(text, QStringLiteral("%s"), QStringLiteral("\n\n") + attachment);
    MessageDlg(QString(), text, mtWarning, MsgButtons({mbOK}));
    return false;
}
