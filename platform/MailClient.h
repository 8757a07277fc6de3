#pragma once

#include <QString>
#include <QStringList>

// Hands a new message to the desktop's mail program (xdg-email), which shows
// it for the user to check and send.
namespace platform {

struct MailCommand {
    QString program;  // empty when the desktop has no mail command
    QStringList arguments;
};

// The command that opens a new message to address (the one recipient) with
// subject and, unless attachment is empty, that file attached. It ends with
// status 0 once the mail program has the message; whether the user sends it
// is not known.
MailCommand ComposeMailCommand(const QString& address, const QString& subject, const QString& attachment);

}  // namespace platform
