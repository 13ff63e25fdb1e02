#include "standins/engine/credentials.h"

#include <cstdint>

namespace gwserver {

namespace {

// The encoder compares the 8-bit sum as a signed character, so sums of 128 and
// more count as "small" and are kept as they are.
char shifted(int sum, int wrap)
{
    const auto asSigned = static_cast<int8_t>(static_cast<uint8_t>(sum & 0xFF));
    return static_cast<char>(asSigned <= 126 ? sum : sum - wrap);
}

int byteAt(const QByteArray& text, qsizetype i)
{
    return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

constexpr int kLongest = 200;

} // namespace

QByteArray encodeCredentials(const QByteArray& plain)
{
    const int length = static_cast<int>(plain.size());
    int lead = 1;
    int trail = 0;
    int extra = length - 22;
    if (length < 23) {
        lead = 12 - length / 2;
        trail = 23 - lead - length;
        extra = 0;
    }
    QByteArray out;
    int c = byteAt(plain, 2);
    for (int k = 0; k < lead; ++k) {
        c = static_cast<uint8_t>(shifted(c + length, 93));
        out.append(static_cast<char>(c));
    }
    for (int i = 0; i < length; ++i)
        out.append(shifted(byteAt(plain, i) + i + length, 93));
    c = length > 0 ? byteAt(plain, length - 1) : 0;
    for (int k = 0; k < trail; ++k) {
        c = static_cast<uint8_t>(shifted(c + length - 3, 93)); // c + L - 96 past the top
        out.append(static_cast<char>(c));
    }
    out.append(static_cast<char>(length + 50));
    for (int j = 0; j < extra; ++j)
        out.append(shifted(byteAt(plain, 22 + j) + j + length, 93));
    return out;
}

std::optional<QByteArray> decodeCredentialText(const QByteArray& encoded)
{
    const qsizetype size = encoded.size();
    int length = 0;
    if (size == 24) {
        length = static_cast<uint8_t>(encoded[23]) - 50;
        if (length < 1 || length > 22)
            return std::nullopt;
    } else {
        if (size < 26 || size % 2 != 0 || size > 2 * kLongest)
            return std::nullopt;
        length = static_cast<int>(size + 20) / 2;
    }
    const int lead = length < 23 ? 12 - length / 2 : 1;
    QByteArray plain;
    for (int i = 0; i < length; ++i) {
        const int e = static_cast<uint8_t>(encoded[lead + i]);
        // Two sources can give the same byte: the plain sum, or the sum less 93.
        // Take the printable one that the encoder maps back to this byte.
        int chosen = -1;
        for (const int candidate : {e - i - length, e + 93 - i - length}) {
            const int ch = candidate & 0xFF;
            if (ch >= 32 && ch <= 126 && static_cast<uint8_t>(shifted(ch + i + length, 93)) == e) {
                chosen = ch;
                break;
            }
        }
        if (chosen < 0)
            return std::nullopt;
        plain.append(static_cast<char>(chosen));
    }
    if (encodeCredentials(plain) != encoded)
        return std::nullopt;
    return plain;
}

std::optional<CCredentials> decodeCredentials(const QByteArray& encoded)
{
    const auto plain = decodeCredentialText(encoded);
    if (!plain)
        return std::nullopt;
    const qsizetype comma = plain->indexOf(',');
    if (comma < 0)
        return std::nullopt;
    return CCredentials{plain->left(comma), plain->mid(comma + 1)};
}

} // namespace gwserver
