/*
 * Decodes little-endian integers, 8-byte floating values and raw byte strings from a borrowed
 * span. The cursor moves only after a read succeeds, so a caller can stop at the first short read
 * with the offset still at that value.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

// Reads little-endian values from a span; every read checks what is left first, and a
// failed read consumes nothing.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::size_t Offset() const { return m_pos; }
    std::size_t Left() const { return m_data.size() - m_pos; }

    template <typename T> bool Read(T& out)
    {
        if (Left() < sizeof(T))
            return false;
        std::uint64_t v = 0;
        // Byte i lands at bits 8*i: a 2-byte read of 0x34 then 0x12 assembles 0x1234.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= std::uint64_t(m_data[m_pos + i]) << (8 * i);
        m_pos += sizeof(T);
        // An 8-byte floating value takes the bits as they are, since T(v) would convert the
        // integer's numeric value instead.
        if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>)
            std::memcpy(&out, &v, sizeof(T));
        else
            out = T(v);
        return true;
    }
    bool Bytes(std::size_t count, std::string& out)
    {
        if (Left() < count)
            return false;
        out.assign(reinterpret_cast<const char*>(m_data.data() + m_pos), count);
        m_pos += count;
        return true;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};
