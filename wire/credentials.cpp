#include "wire/credentials.h"

namespace wire {

namespace {

// The signed value of a character, as C's char has it.
int signedAt(const QByteArray& text, qsizetype i)
{
    return i < text.size() ? int(static_cast<signed char>(text[i])) : 0;
}

// c + by, or c + by - back when that sum is above 126; stored in 8 bits.
char shifted(int c, int by, int back)
{
    const int sum = c + by;
    return char(sum <= 126 ? sum : sum - back);
}

} // namespace

QByteArray encodeCredentials(const QByteArray& plain)
{
    const int length = int(plain.size());
    if (length == 0)
        return {};
    const int lead = length < 23 ? 12 - length / 2 : 1;
    const int trail = length < 23 ? 23 - lead - length : 0;
    const int extra = length < 23 ? 0 : length - 22;
    QByteArray out;
    out.reserve(lead + length + trail + 1 + extra);
    // Each lead and trail character starts from the one stored before it.
    char c = char(signedAt(plain, 2));
    for (int k = 0; k < lead; ++k)
        out.append(c = shifted(static_cast<signed char>(c), length, 93));
    for (int i = 0; i < length; ++i)
        out.append(shifted(signedAt(plain, i), i + length, 93));
    c = char(signedAt(plain, length - 1));
    for (int k = 0; k < trail; ++k)
        out.append(c = shifted(static_cast<signed char>(c), length - 3, 93)); // c + L - 96
    out.append(char(length + 50));
    for (int j = 0; j < extra; ++j)
        out.append(shifted(signedAt(plain, 22 + j), j + length, 93));
    return out;
}

} // namespace wire
