/*
 * Answers the program's dialog requests on a terminal. Messages are reduced to plain text and
 * written to standard output, or to standard error for errors and warnings, and they return the
 * request's default answer. Error messages are counted for the run's exit status. Passwords are
 * read hidden from the terminal; when input is no terminal, the request is refused. The
 * beforeOutput callback, when set, runs before anything is written, so a caller can first clear
 * its progress line.
 */
#include "cli/CliDialogHost.h"

#include "core/LanguageFile.h"
#include "platform/Terminal.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <cstdio>

QString CliDialogHost::PlainText(const QString& html)
{
    // Line breaks in the markup are turned into real newlines first, so that "a<br/>b" becomes two
    // lines before the tags are stripped.
    QString text = html;
    text.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    QStringList lines;
    for (const QString& line : text.split('\n')) {
        // Tags go, character references become characters.
        const QString plain = QTextDocumentFragment::fromHtml(line).toPlainText().trimmed();
        // Lines that are empty once their tags are gone are dropped.
        if (!plain.isEmpty())
            lines << plain;
    }
    return lines.join('\n');
}

int CliDialogHost::ShowMessage(const MessageRequest& request)
{
    if (beforeOutput)
        beforeOutput();
    const QString text = PlainText(request.html);
    const bool problem = request.type == mtError || request.type == mtWarning;
    if (request.type == mtError)
        ++m_errors;
    FILE* channel = problem ? stderr : stdout;
    const QByteArray bytes = (text + '\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), channel);
    // The text is flushed at once, so it stays in order with output on the other channel.
    std::fflush(channel);
    // No one can answer: the default button is taken.
    return request.Has(request.defaultButton)
               ? MessageRequest::ModalResultOf(request.defaultButton)
               : (request.buttonList.isEmpty() ? mrOk : request.buttonList.first().result);
}

bool CliDialogHost::ReadHidden(const QString& prompt, QString& text)
{
    // Without a terminal on input, no prompt is shown and the read fails.
    if (!platform::IsTerminal(platform::Channel::Input))
        return false;
    if (beforeOutput)
        beforeOutput();
    return platform::ReadLineHidden(prompt, text);
}

bool CliDialogHost::InputPassword(const QString& description, QString& password, bool& save)
{
    // Without a terminal the user cannot be asked, so the message names --set ProtP as the way to
    // give the password.
    if (!platform::IsTerminal(platform::Channel::Input)) {
        if (beforeOutput)
            beforeOutput();
        // Cancelled: the run then converts nothing, as the outputs were to
        // be encrypted.
        const QByteArray line =
            (QStringLiteral("kalvinora-cli: ")
             + LangString(
                 "CLI", "NoTerminalForPassword",
                 "kein Terminal, um nach dem Passwort zum Abschalten vom Dokumentenschutz zu fragen (geben Sie es mit --set ProtP=... an)")
             + '\n')
                .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return false;
    }
    // As in the window: the password is taken only when it is not empty and
    // typed the same twice.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // There are three attempts. An empty entry or two entries that differ leads to a note and
        // a new attempt. A failed read returns at once.
        QString first, second;
        if (!ReadHidden(PlainText(description) + QStringLiteral(" "), first))
            return false;
        if (!ReadHidden(LangString("CLI", "RepeatPrompt", "Wiederholung:") + QStringLiteral(" "), second))
            return false;
        if (!first.isEmpty() && first == second) {
            password = first;
            // A password typed on the terminal is never marked for saving.
            save = false;
            return true;
        }
        const QByteArray line =
            (LangString("CLI", "PasswordsDiffer", "Die Eingaben sind leer oder verschieden; bitte noch einmal.") + '\n')
                .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    return false;
}

bool CliDialogHost::RepeatPassword(const QString& description, QString& password)
{
    QString again;
    // Succeeds only when the hidden entry equals the given password exactly; a failed read also
    // counts as a refusal.
    if (!ReadHidden(PlainText(description) + QStringLiteral(" "), again) || again != password)
        return false;
    return true;
}
