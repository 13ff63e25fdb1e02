#pragma once

#include "platform/gdi/gditypes.h"

#include <cstdint>

namespace gdi {

// System colour indexes, as carried in OLE colours 0x80000000 + index.
enum SysColorIndex : int {
    SysScrollBar = 0,
    SysBackground = 1,
    SysActiveCaption = 2,
    SysInactiveCaption = 3,
    SysMenu = 4,
    SysWindow = 5,
    SysWindowFrame = 6,
    SysMenuText = 7,
    SysWindowText = 8,
    SysCaptionText = 9,
    SysActiveBorder = 10,
    SysInactiveBorder = 11,
    SysAppWorkspace = 12,
    SysHighlight = 13,
    SysHighlightText = 14,
    SysBtnFace = 15,
    SysBtnShadow = 16,
    SysGrayText = 17,
    SysBtnText = 18,
    SysInactiveCaptionText = 19,
    SysBtnHighlight = 20,
    Sys3dDkShadow = 21,
    Sys3dLight = 22,
    SysInfoText = 23,
    SysInfoBk = 24,
};

// The colour of a system colour index from the roles of the current Qt palette (a fixed
// light palette when no GUI application exists); black for an unknown index.
ColorRef sysColor(int index);

using OleColor = std::uint32_t;

constexpr bool isSystemOleColor(OleColor c)
{
    return (c & 0xFF000000u) == 0x80000000u;
}
constexpr OleColor oleSystemColor(int index)
{
    return 0x80000000u | OleColor(index);
}

// An OLE colour as RGB: system colours through sysColor, anything else by its low three
// bytes.
ColorRef translateOleColor(OleColor c);

// Width in pixels of a window border line.
int borderWidthMetric();

} // namespace gdi
