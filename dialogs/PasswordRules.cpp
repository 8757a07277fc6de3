/*
 * An unchanged or empty entry passes at once; a changed one reaches stored only once repeated.
 */
#include "dialogs/PasswordRules.h"

#include "core/DialogHost.h"

bool ConfirmChangedPassword(QString& typed, QString& stored, const QString& prompt)
{
    if (typed == stored || typed.isEmpty())
        return true;
    if (!RepeatPassword(prompt, typed))
        return false;
    stored = typed;
    return true;
}
