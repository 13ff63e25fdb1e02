/*
 * Converts Guid between its braced text form and its 16-byte stored form. parse checks the fixed
 * positions of the braces and dashes, reads five hex fields with hexField, and splits the last two
 * fields into bytes. toString prints the same layout in upper case. toBytes and fromBytes store
 * the first three fields least significant byte first.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace com {

namespace {

// The caller must keep pos+digits within text; parse calls this only after checking the length.
// Any non-hex character gives nullopt. The widest field, 12 digits, needs 48 bits.
std::optional<std::uint64_t> hexField(std::string_view text, std::size_t pos, std::size_t digits)
{
    std::uint64_t v = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = (v << 4) | std::uint64_t(d);
    }
    return v;
}

} // namespace

std::optional<Guid> Guid::parse(std::string_view text)
{
    // Layout: '{' at 0, digits 1–8, '-' at 9, digits 10–13, '-' at 14, digits 15–18, '-' at 19,
    // digits 20–23, '-' at 24, digits 25–36, '}' at 37.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    const auto d1 = hexField(text, 1, 8);
    const auto d2 = hexField(text, 10, 4);
    const auto d3 = hexField(text, 15, 4);
    const auto d4a = hexField(text, 20, 4);
    const auto d4b = hexField(text, 25, 12);
    if (!d1 || !d2 || !d3 || !d4a || !d4b)
        return std::nullopt;
    Guid g;
    g.data1 = std::uint32_t(*d1);
    g.data2 = std::uint16_t(*d2);
    g.data3 = std::uint16_t(*d3);
    // For example, a fourth field of ABCD gives data4[0] = 0xAB and data4[1] = 0xCD.
    g.data4[0] = std::uint8_t(*d4a >> 8);
    g.data4[1] = std::uint8_t(*d4a);
    for (int i = 0; i < 6; ++i)
        g.data4[std::size_t(2 + i)] = std::uint8_t(*d4b >> (8 * (5 - i)));
    return g;
}

std::string Guid::toString() const
{
    // The 38 characters plus the terminator fit in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(data1), unsigned(data2), unsigned(data3), data4[0], data4[1], data4[2],
                  data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buf;
}

std::array<std::uint8_t, Guid::kStoredSize> Guid::toBytes() const
{
    std::array<std::uint8_t, kStoredSize> b{};
    // For example, data1 0x12345678 is stored as bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        b[std::size_t(i)] = std::uint8_t(data1 >> (8 * i));
    b[4] = std::uint8_t(data2);
    b[5] = std::uint8_t(data2 >> 8);
    b[6] = std::uint8_t(data3);
    b[7] = std::uint8_t(data3 >> 8);
    for (std::size_t i = 0; i < 8; ++i)
        b[8 + i] = data4[i];
    return b;
}

// Reads kStoredSize bytes, so the caller must supply at least 16.
Guid Guid::fromBytes(const std::uint8_t* b)
{
    Guid g;
    g.data1 = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
              std::uint32_t(b[3]) << 24;
    g.data2 = std::uint16_t(b[4] | b[5] << 8);
    g.data3 = std::uint16_t(b[6] | b[7] << 8);
    for (std::size_t i = 0; i < 8; ++i)
        g.data4[i] = b[8 + i];
    return g;
}

} // namespace com
