#pragma once

#include "platform/gdi/syscolors.h"

#include <cstdint>
#include <optional>
#include <string>

// The font object's saved form. Style bits: 0x02 italic, 0x04 underline, 0x08 strikeout.
struct GaugeFont {
    std::string name = "DejaVu Sans";
    std::uint16_t charset = 0;
    std::uint8_t style = 0;
    std::uint16_t weight = 400;
    std::uint32_t size = 80000; // ten-thousandths of a point
    friend bool operator==(const GaugeFont&, const GaugeFont&) = default;
};

// The stock part of the control: its extent and the stock properties.
struct GaugeStock {
    std::int32_t widthHimetric = 2646; // 100 pixels at 96 per inch
    std::int32_t heightHimetric = 2646;
    std::string caption;
    gdi::OleColor backColor = gdi::oleSystemColor(gdi::SysBtnFace);
    std::optional<GaugeFont> font; // nothing: the default font, saved as the flag 0xFF
    short borderStyle = 0;
    bool enabled = true;
    friend bool operator==(const GaugeStock&, const GaugeStock&) = default;
};
