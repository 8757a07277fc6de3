#pragma once

#include <QString>

// Opening things through the desktop (xdg-open, xdg-email) without failing
// silently: when the desktop has no program for a file, a page, a web address
// or the mail, the user is told so, with the path or address to go on by hand.

// Opens a file, folder or address with the desktop's program for it. Returns
// at once; a failure found later (xdg-open ending with an error) is told then.
// False when it failed at once (and was told).
bool OpenOnDesktop(const QString& target);

// Hands a new mail to the desktop's mail program; when there is none, tells
// the address and the file to attach. Returns at once like OpenOnDesktop;
// false when it failed at once (and was told).
bool ComposeMailOnDesktop(const QString& address, const QString& subject, const QString& attachment);
