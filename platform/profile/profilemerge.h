#pragma once

#include <QString>

namespace platform {

// Carries an administrator's changes of a settings file into a program's working copy of
// it, for a program that writes its settings back while the administrator keeps the file
// they edit elsewhere (a package's settings under /etc are read-only to its daemon).
//  - admin:   the file the administrator edits;
//  - working: the copy the program reads and writes;
//  - base:    the administrator's file as it was last carried over (kept by this call).
// Without a working copy, it starts as a copy of the administrator's file, comments and
// all. Otherwise each key whose value in the administrator's file differs from the base
// (changed, added or removed there) takes that value in the working copy, or leaves it;
// every other key keeps what the program wrote. A missing administrator's file carries
// nothing. New files are readable by their owner only: settings may hold passwords.
// On failure nothing changed and *why says what went wrong.
bool carryAdministratorChanges(const QString& admin, const QString& working, const QString& base,
                               QString* why);

} // namespace platform
