#include "support/RecordingDialogHost.h"

// Each dialog request is appended to a record list, and the answer is taken from the front of a
// queue the test filled, or a default when the queue is empty. The records are never cleared here;
// a fresh host starts them empty.
int RecordingDialogHost::ShowMessage(const MessageRequest& request)
{
    // captions starts empty and is filled from buttonList, in the order the buttons were offered.
    Message m{request.title,         request.message,     request.html, request.type, request.buttons, {},
              request.defaultButton, request.escapeButton};
    for (const MessageButton& b : request.buttonList)
        m.captions << b.caption;
    messages << m;
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    // A request whose escape result is 0 is answered with mrOk instead.
    const int escape = request.EscapeResult();
    return escape != 0 ? escape : mrOk;
}

bool RecordingDialogHost::InputPassword(const QString& description, QString& password, bool& save)
{
    // The record keeps the password and save flag as the caller passed them in, before any answer
    // changes them.
    passwordRequests << PasswordRequest{description, false, password, save};
    const PasswordAnswer a = NextPasswordAnswer();
    // A cancelled answer, like one taken as offered, leaves the caller's password and save flag as
    // they were.
    if (a.ok && !a.asOffered) {
        password = a.password;
        save = a.save;
    }
    return a.ok;
}

bool RecordingDialogHost::RepeatPassword(const QString& description, QString& password)
{
    passwordRequests << PasswordRequest{description, true, password, false};
    const PasswordAnswer a = NextPasswordAnswer();
    if (a.ok && !a.asOffered)
        password = a.password;
    return a.ok;
}

RecordingDialogHost::PasswordAnswer RecordingDialogHost::NextPasswordAnswer()
{
    // A default PasswordAnswer has ok false, so once the queue runs out each password request is
    // cancelled.
    return passwordAnswers.isEmpty() ? PasswordAnswer() : passwordAnswers.takeFirst();
}

QString RecordingDialogHost::SelectLanguageFile()
{
    ++languageRequests;
    // The same languageAnswer is returned on each request; it is empty unless the test set it.
    return languageAnswer;
}

QStringList RecordingDialogHost::PasswordPrompts() const
{
    QStringList prompts;
    for (const PasswordRequest& r : passwordRequests)
        prompts << r.description;
    return prompts;
}
