/*
 * Serializes values into a growing byte vector, low byte first, in the layout ByteReader reads
 * back; 8-byte floating values go by their bit pattern.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Appends little-endian values.
class ByteWriter {
public:
    template <typename T> void Write(T v)
    {
        std::uint64_t bits = 0;
        if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>)
            std::memcpy(&bits, &v, sizeof(T));
        else
            bits = std::uint64_t(v);
        // Bytes are shifted out from the low end: the 16-bit value 0x1234 appends 0x34, then 0x12.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_out.push_back(std::uint8_t(bits >> (8 * i)));
    }
    void Bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    std::vector<std::uint8_t>& Data() { return m_out; }

private:
    std::vector<std::uint8_t> m_out;
};
