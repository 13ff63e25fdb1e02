#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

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
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= std::uint64_t(m_data[m_pos + i]) << (8 * i);
        m_pos += sizeof(T);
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
    const std::uint8_t* Here() const { return m_data.data() + m_pos; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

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
