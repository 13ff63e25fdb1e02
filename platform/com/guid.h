#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com {

// A 128-bit class or interface identifier. Its stored form (16 bytes) keeps the first
// three fields little-endian and the last eight bytes as they are.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", any case; nothing for anything else.
    static std::optional<Guid> parse(std::string_view text);
    // Upper case, with braces.
    std::string toString() const;

    static constexpr std::size_t kStoredSize = 16;
    std::array<std::uint8_t, kStoredSize> toBytes() const;
    static Guid fromBytes(const std::uint8_t* bytes);

    friend auto operator<=>(const Guid&, const Guid&) = default;
};

} // namespace com
