#pragma once

#include "drawtool/geometry.h"
#include "platform/gdi/syscolors.h"

#include <cstdint>

// What a control data block needs of the control that embeds it. All calls come from
// the control's thread, except HasUpdateRegion and PostUpdateWindow, which the paint
// watchdog calls from its own thread: they must be thread-safe and must not wait for the
// control's thread (post the repaint, do not block on it).
class CLinkControl {
public:
    virtual ~CLinkControl() = default;

    virtual bool HasWindow() const { return true; }
    virtual Rect ClientRect() const = 0;
    virtual bool AmbientUserMode() const { return true; }
    virtual bool IsEnabled() const { return true; }
    virtual gdi::OleColor BackColor() const { return 0xFFFFFF; }
    virtual void InvalidateControl() = 0;
    // Paints the invalid area now.
    virtual void UpdateWindowNow() = 0;
    virtual void FireError(std::int32_t /*code*/, const char* /*description*/) {}

    virtual bool HasUpdateRegion() const { return false; }
    virtual void PostUpdateWindow() {}
};
