#pragma once

#include "wire/credentials.h"

#include <QByteArray>
#include <QString>

namespace gwserver {

// The obfuscated form of "name,password" that consoles send with the log-in message.
using wire::encodeCredentials;

// Whether an encoded log-in is this user's: a name that reads as `user` once blanks
// around it are dropped and case is ignored, then "," and exactly `password`. The
// encoding gives some pairs of characters one byte, so the check builds the text the
// user would have sent and encodes it, rather than decoding one text and comparing.
// Truncated or tampered text matches nobody.
bool isLogInOf(const QByteArray& encoded, const QString& user, const QByteArray& password);

} // namespace gwserver
