/*
 * Converts between 32-bit masks and strings of "0" and "1", where character k stands for bit k:
 * the mask 0x5 becomes "101" followed by 29 zeros.
 */
#include "wire/flagstring.h"

#include <algorithm>

namespace FlagString {

quint32 read(std::string_view text)
{
    quint32 bits = 0;
    const size_t length = std::min<size_t>(text.size(), kLength);
    for (size_t k = 0; k < length; ++k) {
        if (text[k] == '1')
            bits |= 1u << k;
    }
    return bits;
}

std::string write(quint32 bits)
{
    std::string text(kLength, '0');
    for (int k = 0; k < kLength; ++k) {
        if (bits & (1u << k))
            text[size_t(k)] = '1';
    }
    return text;
}

} // namespace FlagString
