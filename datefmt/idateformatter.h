#pragma once

#include "datefmt/datefmt32.h"
#include "platform/com/unknown.h"

#include <cstdint>

// The date formatter's one interface; its function table is the one datefmt32.h gives C
// clients (DateFmtFormatterVtbl).
class IDateFormatter : public com::IUnknown {
public:
    static constexpr com::Guid iid{
        0x41C8E2D7u, 0x95A3, 0x11D3, {0xB7, 0xE2, 0x00, 0x40, 0xF6, 0xA1, 0x9C, 0x54}};
    // See datefmt32.h: capacity is the result buffer's size in UTF-16 units, 0 for 261.
    virtual com::HRESULT FormatDate(const DateFmtVariant* value, const char16_t* pattern,
                                    char16_t* result, std::uint32_t capacity, std::uint32_t lcid,
                                    std::uint32_t reserved1, std::uint32_t reserved2,
                                    std::int16_t* length) = 0;

protected:
    ~IDateFormatter() = default;
};

namespace datefmt {
inline constexpr com::Guid kClsid{
    0x41C8E2D6u, 0x95A3, 0x11D3, {0xB7, 0xE2, 0x00, 0x40, 0xF6, 0xA1, 0x9C, 0x54}};
} // namespace datefmt
