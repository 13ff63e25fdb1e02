#pragma once

#include "platform/com/dispatch.h"
#include "platform/gdi/devicecontext.h"

namespace com {

// What a hosted control may ask of the widget that hosts it.
class IControlSite {
public:
    virtual void InvalidateControl() = 0;
    // Run mode (true) or design mode.
    virtual bool AmbientUserMode() const = 0;
    virtual void OnPropertyChanged(DispId id) = 0;

protected:
    ~IControlSite() = default;
};

enum class MouseAction { Down, Move, Up, DoubleClick };
enum class KeyAction { Down, Press, Up };

// A control drawn and driven by its host: the host gives it its size in pixels, paints
// it into a device context and hands it input and focus. Buttons and shift states use
// the automation values (1 left, 2 right, 4 middle; 1 shift, 2 control, 4 alt).
class IControl : public IUnknown {
public:
    static const Guid iid;
    virtual void SetSite(IControlSite* site) = 0;
    virtual void SetExtent(int widthPx, int heightPx) = 0;
    virtual void GetExtent(int& widthPx, int& heightPx) = 0;
    virtual void Draw(gdi::DeviceContext& dc, const gdi::Rect& bounds) = 0;
    virtual void OnMouse(MouseAction action, int button, int shift, int x, int y) = 0;
    virtual void OnKey(KeyAction action, int& keyCode, int shift) = 0;
    virtual void OnFocus(bool focused) = 0;

protected:
    ~IControl() = default;
};

} // namespace com
