#include "cli/CliDialogHost.h"

#include "core/LanguageFile.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

QString CliDialogHost::PlainText(const QString& html)
{
    QString text = html;
    text.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    QStringList lines;
    for (const QString& line : text.split('\n')) {
        // Tags go, character references become characters.
        const QString plain = QTextDocumentFragment::fromHtml(line).toPlainText().trimmed();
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
    std::fflush(channel);
    // No one can answer: the default button is taken.
    return request.Has(request.defaultButton) ? MessageRequest::ModalResultOf(request.defaultButton)
                                              : (request.buttonList.isEmpty() ? mrOk : request.buttonList.first().result);
}

bool CliDialogHost::ReadHidden(const QString& prompt, QString& text)
{
    if (!isatty(STDIN_FILENO))
        return false;
    if (beforeOutput)
        beforeOutput();
    // Echo goes off before the prompt shows: what is typed once the prompt
    // is there is neither shown nor flushed away with the earlier input.
    termios saved {};
    tcgetattr(STDIN_FILENO, &saved);
    termios hidden = saved;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    const QByteArray p = prompt.toLocal8Bit();
    std::fwrite(p.constData(), 1, size_t(p.size()), stderr);
    std::fflush(stderr);
    std::string line;
    const bool ok = bool(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputc('\n', stderr);
    if (!ok)
        return false;
    text = QString::fromLocal8Bit(line.c_str());
    return true;
}

bool CliDialogHost::InputPassword(const QString& description, QString& password, bool& save)
{
    if (!isatty(STDIN_FILENO)) {
        if (beforeOutput)
            beforeOutput();
        // Cancelled: the run then converts nothing, as the outputs were to
        // be encrypted.
        const QByteArray line = (QStringLiteral("kalvinora-cli: ")
                                 + LangString("CLI", "NoTerminalForPassword", "kein Terminal, um nach dem Passwort zum Abschalten vom Dokumentenschutz zu fragen (geben Sie es mit --set ProtP=... an)")
                                 + '\n').toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return false;
    }
    // As in the window: the password is taken only when it is not empty and
    // typed the same twice.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString first, second;
        if (!ReadHidden(PlainText(description) + QStringLiteral(" "), first))
            return false;
        if (!ReadHidden(LangString("CLI", "RepeatPrompt", "Wiederholung:") + QStringLiteral(" "), second))
            return false;
        if (!first.isEmpty() && first == second) {
            password = first;
            save = false;
            return true;
        }
        const QByteArray line = (LangString("CLI", "PasswordsDiffer", "Die Eingaben sind leer oder verschieden; bitte noch einmal.") + '\n').toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    return false;
}

bool CliDialogHost::RepeatPassword(const QString& description, QString& password)
{
    QString again;
    if (!ReadHidden(PlainText(description) + QStringLiteral(" "), again) || again != password)
        return false;
    return true;
}
