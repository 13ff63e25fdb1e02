#include "standins/engine/credentials.h"

#include <QChar>

namespace gwserver {

namespace {

constexpr int kLongest = 200;

// The length of the text behind an encoding of this size and length mark; 0 when no
// text gives it.
int plainLength(const QByteArray& encoded)
{
    const qsizetype size = encoded.size();
    if (size == 24) {
        const int length = static_cast<uchar>(encoded[23]) - 50;
        return length >= 1 && length <= 22 ? length : 0;
    }
    if (size < 26 || size % 2 != 0 || size > 2 * kLongest - 20)
        return 0;
    return int(size + 20) / 2;
}

char upperOf(char c)
{
    const char16_t upper = QChar(char16_t(static_cast<uchar>(c))).toUpper().unicode();
    return upper <= 0xFF ? char(upper) : c;
}

} // namespace

bool isLogInOf(const QByteArray& encoded, const QString& user, const QByteArray& password)
{
    const int length = plainLength(encoded);
    const QByteArray name = user.toLatin1();
    const qsizetype room = length - 1 - password.size(); // for the name and its blanks
    if (length == 0 || name.isEmpty() || name.contains(',') || room < name.size())
        return false;
    const int lead = length < 23 ? 12 - length / 2 : 1;
    // The body holds character c at position i as c + i + L, or 93 less; of a lower and
    // an upper case letter at most one fits, as they lie 32 apart.
    auto fits = [&](qsizetype i, char c) {
        const int offset =
            (static_cast<uchar>(encoded[lead + i]) - static_cast<uchar>(c) - int(i) - length) &
            0xFF;
        return offset == 0 || offset == 256 - 93;
    };
    for (qsizetype blanks = 0; blanks + name.size() <= room; ++blanks) {
        QByteArray plain(room, ' ');
        for (qsizetype j = 0; j < name.size(); ++j) {
            const char upper = upperOf(name[j]);
            plain[blanks + j] = fits(blanks + j, upper) ? upper : name[j];
        }
        plain += ',' + password;
        if (encodeCredentials(plain) == encoded)
            return true;
    }
    return false;
}

} // namespace gwserver
