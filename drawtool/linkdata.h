#pragma once

#include "drawtool/borderdraw.h"
#include "drawtool/dstring.h"
#include "drawtool/linkcontrol.h"
#include "drawtool/linkmanager.h"
#include "platform/gdi/devicecontext.h"

#include <cstdint>
#include <memory>
#include <vector>

// Cell rectangles of rows x columns values laid out in R, row-major; at most count cells.
std::vector<Rect> LayoutCells(const Rect& r, int rows, int columns, int count);

// The control data block every control of the toolkit embeds: its values and their
// arrangement, the Value and Clip texts, the frame rectangle, the buffered paint with
// frame, disabled shading and transparency, and flashing.
class CLinkData {
public:
    static constexpr std::int32_t kOutOfMemory = std::int32_t(0x800A0007);
    static constexpr int kMaxValues = 32767;

    explicit CLinkData(CLinkControl* control = nullptr, CLinkManager* manager = nullptr);
    virtual ~CLinkData();
    CLinkData(const CLinkData&) = delete;
    CLinkData& operator=(const CLinkData&) = delete;

    // Values.
    double* m_values = nullptr;
    short m_count = 1;
    short m_columns = 1;
    short m_rows = 1;
    std::int32_t* m_changed = nullptr;
    Rect* m_cells = nullptr;
    Rect* m_faces = nullptr;
    int m_allocatedCount = 0;
    Rect m_layoutRect;
    Rect m_lastDrawRect;
    int m_logPixelsX = 96;
    int m_logPixelsY = 96;
    std::uint32_t m_flashStart = 0;
    std::int32_t m_flashPhase = 0;
    std::int32_t m_flashSpeed = 200;
    std::int32_t m_flashTime = 2000;
    bool m_flashEnabled = false;
    bool m_flashOn = false;
    bool m_allowChangeEvent = true;
    short m_backStyle = 1;
    bool m_drawDisabledShadow = true;
    bool m_screenPriority = false;
    bool m_linkErrorDisplay = false;
    short m_linkErrorNumber = 0;
    CDString m_linkErrorString;
    short m_activeState = 0;

    virtual CLinkControl* ReturnOleControlClass() const { return m_control; }
    virtual bool ReturnWindow() const { return m_control && m_control->HasWindow(); }
    void SetControl(CLinkControl* control);
    CLinkManager& Manager() const { return *m_manager; }

    // Frame.
    virtual void GetFrameRect(Rect& out, CBorderDraw& border, int showFrame);
    virtual void OffsetRectWithFrame(Rect& r, CBorderDraw& border, int showFrame);
    void OffsetRectWithFrame(Rect& r, CBorderDraw& border, int bevelX, int bevelY, int showFrame);
    int PixelsX(int twips) const;
    int PixelsY(int twips) const;

    // Buffered paint: returns the context to draw into (a memory context over the shared
    // bitmap, or dc itself); bounds becomes the inner rectangle. The invalid area is taken
    // by value, so passing bounds for both is fine.
    gdi::DeviceContext* StartBitmapDraw(gdi::DeviceContext& dc, Rect& bounds, Rect invalid,
                                        CBorderDraw& border, int showFrame);
    void EndBitmapDraw(int transparent);
    bool IsBuffering() const { return m_buffered; }

    // Layout.
    void ClearLastDrawRect() { m_layoutRect = {}; }
    virtual int RecalcNewLayout(const Rect* r);
    // The face of a cell; the gauge computes its own.
    virtual Rect RecalcFace(const Rect& cell) { return cell; }
    virtual void RecalcLedGeometry() {}

    // Texts.
    virtual CDString DoGetValue();
    virtual void DoSetValue(const CDString& text);
    virtual CDString DoGetClip();
    virtual void DoSetClip(const CDString& text);

    // Flashing.
    virtual bool InRunMode() const;
    void CheckFlashOn();
    virtual int InitiateFlash();
    virtual void DoFlash(std::uint32_t now);
    int FlashTimerDestroy();
    // One tick of the manager's timer for this block.
    void FlashTick(std::uint32_t now);
    bool FlashActive() const;

    virtual void DoBoundPropertyChanged(int /*dispid*/) {}

    // Process links: without a link engine these do nothing.
    bool IsItemActive() const { return m_activeState != 0; }
    int WriteData(const double* values, int rows, int columns);
    int WriteData(double value);
    int WriteData(const CDString& text);
    int WriteData(const std::vector<CDString>& texts);
    int DoLinkPoke() { return 0; }
    int DoLinkRequest() { return 0; }
    int DoPoke() { return 0; }
    int DoRequest() { return 0; }
    short GetActiveState() const { return m_activeState; }
    void SetActiveState(short state) { m_activeState = state; }
    int StartStopItem(int /*start*/) { return 0; }
    virtual void LinkOutOfMemory() {}
    virtual void LinkUnableToConnectToServer() {}
    virtual void LinkServerDisconnected() {}
    virtual void LinkItemNotSupported() {}
    virtual void LinkItemSupported() {}
    virtual void PokeCompleted() {}
    virtual void RequestCompleted() {}
    virtual void LinkError() {}
    virtual void LinkNotify() {}
    virtual CDString ReturnTemplateSubType() const { return {}; }

    std::uint32_t PaintPendingTime() const { return m_watch->paintPending; }

protected:
    // count values, all marked changed; on failure no values and the error event.
    bool AllocValues(std::size_t count);

private:
    void invalidate();

    CLinkControl* m_control;
    CLinkManager* m_manager;
    std::shared_ptr<CWatchEntry> m_watch;

    // The paint in progress.
    gdi::DeviceContext* m_target = nullptr;
    gdi::DeviceContext* m_drawDC = nullptr;
    Rect m_outerRect;
    Rect m_blitRect;
    bool m_buffered = false;
    bool m_boosted = false;
    int m_savedPriority = 0;
};

// Updates the control's window at once when it has one.
int RepaintControlNow(CLinkControl* control);
