/*
 * Builds the xdg-email command for a new message, or leaves the program empty when xdg-email is
 * not found on the search path.
 */
#include "platform/MailClient.h"

#include <QStandardPaths>

namespace platform {

MailCommand ComposeMailCommand(const QString& address, const QString& subject, const QString& attachment)
{
    MailCommand command;
    command.program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (command.program.isEmpty())
        return command;
    command.arguments = QStringList{QStringLiteral("--subject"), subject};
    if (!attachment.isEmpty())
        command.arguments << QStringLiteral("--attach") << attachment;
    // The recipient comes after the options: subject "Report" without an attachment gives
    // --subject Report address.
    command.arguments << address;
    return command;
}

}  // namespace platform
