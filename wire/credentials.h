#pragma once

#include <QByteArray>

namespace wire {

// The form in which the log-in message (104) carries "name,password": an obfuscation
// without a key, made and read by both ends of the link. The arithmetic is that of C on
// signed characters: a character's signed value plus the addend is compared with 126 as
// an integer, a larger sum is folded back by 93 (96 in the trail), and only the stored
// result wraps to 8 bits. So printable text always encodes to printable text, while a
// character above 127 counts as negative. Two characters can give one byte ("!" and
// "~", for example), so a reader checks a text against the encoding rather than taking
// one decoding for the text.
QByteArray encodeCredentials(const QByteArray& plain);

} // namespace wire
