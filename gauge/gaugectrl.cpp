/*
 * Implements the gauge control as a reference-counted component. It exposes dispatch, events,
 * binary-stream and property-bag persistence, and hosting interfaces. Both load paths reset to
 * defaults, fill properties and stock values, then call afterLoad to rebuild the value data and
 * behaviour; a failed load falls back to a fresh InitNew state. Draw paints the value cells
 * through a bitmap that m_data provides. Mouse input drags a pointer to set a value, and each step
 * is reported to event sinks through the single connection point.
 */
#include "gauge/gaugectrl.h"

#include "gauge/gaugeids.h"
#include "gauge/gaugestream.h"
#include "platform/com/moduleusage.h"

#include <algorithm>
#include <cmath>

namespace {
// Himetric units are hundredths of a millimetre, 2540 to the inch, and pixels are counted at a
// fixed 96 per inch: a 160 px side is stored as 4233 and read back as 160.
constexpr int kHimetricPerInch = 2540;
constexpr int kScreenDpi = 96;
constexpr int kLeftButton = 1;

int toHimetric(int px)
{
    return int(std::lround(double(px) * kHimetricPerInch / kScreenDpi));
}
int toPixels(int himetric)
{
    return int(std::lround(double(himetric) * kScreenDpi / kHimetricPerInch));
}
} // namespace

// adopt takes over the reference the new object starts with, so the caller holds the only one.
com::ComPtr<CGaugeCtrl> CGaugeCtrl::Create()
{
    return com::ComPtr<CGaugeCtrl>::adopt(new CGaugeCtrl());
}

// The event connection point is built on this object's IDispatch and the gauge's events interface,
// and the constructor ends in InitNew so a new control already has default properties.
CGaugeCtrl::CGaugeCtrl() : m_data(this), m_events(*static_cast<IDispatch*>(this), gauge::kEventsIid)
{
    com::ModuleUsage::objectCreated();
    InitNew();
}

CGaugeCtrl::~CGaugeCtrl()
{
    // The value data is detached from this control before it goes away.
    m_data.SetControl(nullptr);
    com::ModuleUsage::objectDestroyed();
}

com::HRESULT CGaugeCtrl::QueryInterface(const com::Guid& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    // IUnknown, plain IDispatch and the gauge's own dispatch interface all map to the same
    // IDispatch pointer. Each successful query adds a reference.
    if (iid == com::IUnknown::iid || iid == com::IDispatch::iid || iid == gauge::kDispatchIid)
        *out = static_cast<com::IDispatch*>(this);
    else if (iid == com::IConnectionPointContainer::iid)
        *out = static_cast<com::IConnectionPointContainer*>(this);
    else if (iid == com::IPersistStream::iid)
        *out = static_cast<com::IPersistStream*>(this);
    else if (iid == com::IPersistPropertyBag::iid)
        *out = static_cast<com::IPersistPropertyBag*>(this);
    else if (iid == com::IControl::iid)
        *out = static_cast<com::IControl*>(this);
    else {
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    AddRef();
    return com::S_OK;
}

std::uint32_t CGaugeCtrl::AddRef()
{
    return ++m_refs;
}

std::uint32_t CGaugeCtrl::Release()
{
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

com::HRESULT CGaugeCtrl::FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** out)
{
    if (!out)
        return com::E_POINTER;
    // Sinks may ask by the events interface or by IDispatch, and both get the single m_events
    // point with an added reference.
    if (iid != gauge::kEventsIid && iid != com::IDispatch::iid) {
        *out = nullptr;
        return com::CONNECT_E_NOCONNECTION;
    }
    *out = &m_events;
    m_events.AddRef();
    return com::S_OK;
}

void CGaugeCtrl::fire(com::DispId event, std::initializer_list<com::Variant> args)
{
    // A sink may release the host's last reference while it handles the event.
    const com::ComPtr<IDispatch> keep(this);
    m_events.Fire(event, std::span<const com::Variant>(args.begin(), args.size()));
}

// Persistence ---------------------------------------------------------------------------

com::HRESULT CGaugeCtrl::InitNew()
{
    // Resets properties and stock values, then runs afterLoad with empty value text, which leaves
    // the clip as it was. The modified flag is cleared last, after afterLoad's steps.
    m_props.Reset();
    m_stock = GaugeStock{};
    m_templateApplyZBHid = false;
    afterLoad({}, {});
    m_modified = false;
    return com::S_OK;
}

// The order matters: value and clip text come first, then the per-value state, layout, link data
// and behaviour are rebuilt from them, and finally a repaint is requested.
void CGaugeCtrl::afterLoad(const std::string& valueText, const std::string& clipText)
{
    m_data.DoSetValue(CDString(valueText));
    if (!clipText.empty())
        m_data.DoSetClip(CDString(clipText));
    resetPerValue();
    m_data.ClearLastDrawRect();
    syncLinkData();
    m_behaviour.ReEvaluate();
    InvalidateControl();
}

// Any failure leaves a freshly initialised control rather than half-loaded properties, and reports
// CTL_E_INVALIDFILEFORMAT with the reader's reason.
com::HRESULT CGaugeCtrl::loadFailed(const std::string& what, com::ExcepInfo* error)
{
    InitNew();
    if (error) {
        error->code = com::CTL_E_INVALIDFILEFORMAT;
        error->description = "Invalid file format: " + what;
    }
    return com::CTL_E_INVALIDFILEFORMAT;
}

com::HRESULT CGaugeCtrl::Load(std::span<const std::uint8_t> data, com::ExcepInfo* error)
{
    // The stream is parsed into locals and only moved into the control once the whole read
    // succeeds.
    CGaugeProps props;
    GaugeStock stock;
    const gaugestream::ReadResult r = gaugestream::Read(data, stock, props);
    if (!r.ok)
        return loadFailed(r.error, error);
    m_props = std::move(props);
    m_stock = std::move(stock);
    afterLoad(m_props.Text(GaugeProp::Value), m_props.Text(GaugeProp::Clip));
    // If parsing the stored value text leaves no value array, the load counts as out of memory and
    // the control is reset.
    if (!m_data.m_values) {
        InitNew();
        if (error)
            *error = {com::CTL_E_OUTOFMEMORY, {}};
        return com::CTL_E_OUTOFMEMORY;
    }
    m_modified = false;
    return com::S_OK;
}

com::HRESULT CGaugeCtrl::Save(std::vector<std::uint8_t>& out)
{
    // The live value and clip are copied back into the properties so the stream holds what is
    // currently shown, not what was last loaded.
    m_props.SetText(GaugeProp::Value, m_data.DoGetValue().str());
    m_props.SetText(GaugeProp::Clip, m_data.DoGetClip().str());
    out = gaugestream::Write(m_stock, m_props);
    m_modified = false;
    return com::S_OK;
}

com::HRESULT CGaugeCtrl::Load(com::IPropertyBag& bag, com::ExcepInfo* error)
{
    // Starts from defaults, so any name the bag lacks keeps its default value.
    InitNew();
    const auto readInto = [&](std::string_view name, com::DispId id) {
        com::Variant v;
        if (com::failed(bag.Read(name, v)))
            return com::S_OK; // a missing name keeps its default
        com::ExcepInfo info;
        const com::HRESULT hr = Invoke(id, com::InvokeKind::PropertyPut, {&v, 1}, nullptr, &info);
        // When the put raises an exception, the control's own error code is returned in place of
        // DISP_E_EXCEPTION.
        return hr == com::DISP_E_EXCEPTION ? info.code : hr;
    };
    // The link block's members go in as stored values: the put follow-ups must not
    // reshape what a designer saved, so templates' suppression is used while loading.
    ++glb_iLoadingFromTemplate;
    com::HRESULT hr = com::S_OK;
    std::string failedName;
    for (auto [name, extent] : {std::pair{"_ExtentX", &m_stock.widthHimetric},
                                std::pair{"_ExtentY", &m_stock.heightHimetric}}) {
        com::Variant v;
        // The extents are raw himetric numbers written straight into the stock values, not puts.
        if (com::succeeded(bag.Read(name, v)) && com::failed(hr = v.toI4(*extent)))
            failedName = name;
    }
    // The stock properties go through their dispatch puts in a fixed order, and the first failure
    // stops the rest.
    for (const char* stock : {"Caption", "BackColor", "Font", "BorderStyle", "Enabled"}) {
        if (com::failed(hr))
            break;
        com::DispId id = 0;
        GetIDsOfNames(stock, id);
        if (com::failed(hr = readInto(stock, id))) {
            failedName = stock;
            break;
        }
    }
    for (const GaugePropDef& d : GaugePropDefs()) {
        if (com::failed(hr))
            break;
        // Entries without a dispatch name, and SecurityLevel, are read as numbers and stored after
        // their applyRule, skipping any put.
        if (!d.dispName || d.prop == GaugeProp::SecurityLevel) {
            // Values outside the dispatch interface are all numbers.
            com::Variant v;
            double n = 0;
            if (com::succeeded(bag.Read(d.name, v)) && com::succeeded(hr = v.toR8(n)))
                m_props.SetNum(d.prop, d.applyRule(n));
        } else {
            hr = readInto(d.name, d.dispid);
        }
        if (com::failed(hr))
            failedName = d.name;
    }
    --glb_iLoadingFromTemplate;
    // DownLoadValue is cleared after a bag load whatever the bag held.
    m_props.SetNum(GaugeProp::DownLoadValue, 0);
    if (com::failed(hr))
        return loadFailed("bad value of " + failedName, error);
    m_modified = false;
    return com::S_OK;
}

// Writes the extents first, then the five stock properties, then every property definition in
// table order; this is the order gaugectl dump prints.
com::HRESULT CGaugeCtrl::Save(com::IPropertyBag& bag)
{
    bag.Write("_ExtentX", com::Variant(m_stock.widthHimetric));
    bag.Write("_ExtentY", com::Variant(m_stock.heightHimetric));
    for (const char* stock : {"Caption", "BackColor", "Font", "BorderStyle", "Enabled"}) {
        com::DispId id = 0;
        com::Variant v;
        GetIDsOfNames(stock, id);
        Invoke(id, com::InvokeKind::PropertyGet, {}, &v, nullptr);
        bag.Write(stock, v);
    }
    for (const GaugePropDef& d : GaugePropDefs()) {
        com::Variant v;
        getProp(d, v);
        bag.Write(d.name, v);
    }
    m_modified = false;
    return com::S_OK;
}

// Hosting -------------------------------------------------------------------------------

void CGaugeCtrl::SetSite(com::IControlSite* site)
{
    m_site = site;
    // The flash state is rechecked once the host is known.
    m_data.CheckFlashOn();
}

void CGaugeCtrl::SetExtent(int widthPx, int heightPx)
{
    // Negative pixel sizes are stored as zero. Clearing the last draw rect makes the next draw lay
    // out again at the new size.
    m_stock.widthHimetric = toHimetric(std::max(0, widthPx));
    m_stock.heightHimetric = toHimetric(std::max(0, heightPx));
    m_data.ClearLastDrawRect();
}

void CGaugeCtrl::GetExtent(int& widthPx, int& heightPx)
{
    widthPx = toPixels(m_stock.widthHimetric);
    heightPx = toPixels(m_stock.heightHimetric);
}

Rect CGaugeCtrl::ClientRect() const
{
    return {0, 0, std::max(0, toPixels(m_stock.widthHimetric)),
            std::max(0, toPixels(m_stock.heightHimetric))};
}

bool CGaugeCtrl::AmbientUserMode() const
{
    // Without a host the control is being designed (saved, dumped, rendered).
    return m_site && m_site->AmbientUserMode();
}

void CGaugeCtrl::InvalidateControl()
{
    if (m_site)
        m_site->InvalidateControl();
}

void CGaugeCtrl::FireError(std::int32_t code, const char* description)
{
    raise(code, description);
}

CBorderDraw CGaugeCtrl::frameBorder() const
{
    CBorderDraw border;
    border.m_bevelStyle = m_props.I16(GaugeProp::BevelStyle);
    border.m_bevelWidth = m_props.I16(GaugeProp::BevelWidth);
    border.m_bevelHeight = m_props.I16(GaugeProp::BevelHeight);
    border.m_borderWidth = m_props.I16(GaugeProp::BorderWidth);
    border.m_borderColor = m_props.Colour(GaugeProp::BorderColor);
    border.m_innerBorder = m_props.Bool(GaugeProp::BorderInner);
    border.m_innerBorderColor = m_props.Colour(GaugeProp::BorderInnerColor);
    border.m_highlightColor = m_props.Colour(GaugeProp::BevelHighlight);
    border.m_shadowColor = m_props.Colour(GaugeProp::BevelShadow);
    return border;
}

// font.size is in ten-thousandths of a point: 80000 is 8 pt, which at 96 dpi gives int(8 × 96 / 72
// + 0.5) = 11 px. The result is clamped to 1..400, and style bit 0x02 sets italic and bit 0x04
// sets underline.
gdi::Font CGaugeCtrl::font(int dpi) const
{
    const GaugeFont font = m_stock.font.value_or(GaugeFont{});
    gdi::Font f;
    f.family = QString::fromStdString(font.name);
    f.height = std::clamp(int(font.size / 10000.0 * dpi / 72 + 0.5), 1, 400);
    f.weight = font.weight;
    f.italic = font.style & 0x02;
    f.underline = font.style & 0x04;
    return f;
}

// Each of the three pictures is decoded again only when its stored bytes differ from the cached
// copy in m_pictureBytes; bytes that cannot be decoded give a null image.
void CGaugeCtrl::refreshPictures()
{
    const std::pair<GaugeProp, QImage*> pictures[] = {{GaugeProp::Picture, &m_pictures.background},
                                                      {GaugeProp::PictureStatic, &m_pictures.still},
                                                      {GaugeProp::PictureMove, &m_pictures.moving}};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string& bytes = m_props.Text(pictures[k].first);
        if (bytes == m_pictureBytes[k])
            continue;
        m_pictureBytes[k] = bytes;
        *pictures[k].second =
            gaugestream::DecodablePicture(bytes)
                ? QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))
                : QImage();
    }
}

// Fills the area and word-wraps the text in the window-text colour. The device context is saved
// and restored so the clip and font do not leak to the caller.
void CGaugeCtrl::paintMessage(gdi::DeviceContext& dc, const Rect& bounds, gdi::ColorRef back,
                              const std::string& text)
{
    dc.saveDC();
    dc.intersectClipRect(bounds);
    dc.fillRect(bounds, gdi::Brush::solid(back));
    dc.selectFont(font(dc.logPixelsY()));
    dc.setTextColor(gdi::sysColor(gdi::SysWindowText));
    dc.setBkMode(gdi::BkMode::Transparent);
    dc.drawText(bounds, QString::fromLatin1(text.c_str(), int(text.size())),
                gdi::DrawTextFormat::WordBreak | gdi::DrawTextFormat::NoPrefix);
    dc.restoreDC();
}

void CGaugeCtrl::Draw(gdi::DeviceContext& dc, const gdi::Rect& bounds)
{
    if (bounds.isEmpty())
        return;
    // A shown link error takes precedence over the gauge, and an empty value range draws
    // kEmptyRangeText in place of the gauge.
    if (m_props.Bool(GaugeProp::LinkErrorDisplay) && m_props.I16(GaugeProp::LinkErrorNumber)) {
        paintMessage(dc, bounds, gdi::translateOleColor(m_stock.backColor),
                     m_props.Text(GaugeProp::LinkErrorString));
        return;
    }
    if (m_props.Num(GaugeProp::StartValue) == m_props.Num(GaugeProp::EndValue)) {
        paintMessage(dc, bounds, gdi::sysColor(gdi::SysWindow), kEmptyRangeText);
        return;
    }
    CBorderDraw border = frameBorder();
    Rect inner = bounds;
    // StartBitmapDraw may hand back another device context to paint into and narrows inner to the
    // area inside the border. EndBitmapDraw at the end completes the drawing.
    gdi::DeviceContext* target =
        m_data.StartBitmapDraw(dc, inner, bounds, border, m_stock.borderStyle);
    const gdi::ColorRef back = gdi::translateOleColor(m_stock.backColor);
    target->saveDC();
    target->selectFont(font(dc.logPixelsY()));
    target->setBkColor(back);
    target->fillRect(inner, gdi::Brush::solid(back));
    // Inside the bevel, and never outside the control whatever the properties say.
    Rect clip = inner;
    RectRangeCheck(bounds, clip, false);
    target->intersectClipRect(clip);
    refreshPictures();
    // The painter works on a copy of the properties made by WithRgbColours, not on m_props itself.
    const CGaugeProps props = WithRgbColours(m_props);
    CGaugePainter painter(props, m_scale, m_pictures, *target, back);
    painter.MeasureText();
    const int count = ValueCount();
    // Cells are painted only when the layout, allocation and per-value state all match the current
    // value count.
    if (m_data.m_cells && count > 0 && m_data.m_allocatedCount >= count &&
        int(m_state.size()) == count) {
        Rect invalid = bounds;
        ExpandRect(invalid, -1);
        const CDString caption(m_stock.caption);
        // A handler of the mark events may change the values or their number; the put
        // that does so asks for a paint of its own, so this one stops.
        const auto laidOut = [&] {
            return ValueCount() == count && m_data.m_cells && m_data.m_allocatedCount >= count &&
                   int(m_state.size()) == count;
        };
        for (int i = 0; i < count; ++i) {
            const Rect cell = m_data.m_cells[i];
            const bool meets = cell.left < invalid.right && invalid.left < cell.right &&
                               cell.top < invalid.bottom && invalid.top < cell.bottom;
            // A lone value is always painted. With several values, only cells that changed, meet
            // the invalid rect (the bounds shrunk by 1 px) and are at least 2×2 are painted.
            if (count > 1 &&
                (!m_data.m_changed[i] || !meets || cell.width() < 2 || cell.height() < 2))
                continue;
            m_behaviour.CheckMarksAtPaint(i);
            if (!laidOut())
                break;
            painter.PaintCell(cell, gaugegeo::FaceRect(props, cell), m_data.m_values[i],
                              m_state[std::size_t(i)], caption.Item(i));
        }
    }
    target->restoreDC();
    m_data.EndBitmapDraw(m_props.I16(GaugeProp::BackStyle) == 0);
}

// Uses the cached cell when a layout exists. Otherwise it lays out the frame again, and a single
// value then takes the whole frame. The face rect is derived from the cell.
bool CGaugeCtrl::cellOf(int i, Rect& cell, Rect& face)
{
    const int count = ValueCount();
    if (!m_data.m_values || i < 0 || i >= count)
        return false;
    if (m_data.m_cells && m_data.m_allocatedCount >= count && !m_data.m_layoutRect.isEmpty()) {
        cell = m_data.m_cells[i];
    } else {
        CBorderDraw border = frameBorder();
        Rect frame;
        m_data.GetFrameRect(frame, border, m_stock.borderStyle);
        const std::vector<Rect> cells = LayoutCells(frame, m_data.m_rows, m_data.m_columns, count);
        if (i >= int(cells.size()))
            return false;
        cell = count == 1 ? frame : cells[std::size_t(i)];
    }
    face = gaugegeo::FaceRect(m_props, cell);
    return true;
}

int CGaugeCtrl::hitTest(Point p)
{
    const short type = m_props.I16(GaugeProp::GaugeType);
    // LED bar gauges, or a control without values, never report a hit.
    if (gaugegeo::IsLedBar(type) || !m_data.m_values)
        return -1;
    int index = 0;
    if (ValueCount() > 1) {
        CBorderDraw border = frameBorder();
        Rect frame;
        m_data.GetFrameRect(frame, border, m_stock.borderStyle);
        const int rows = std::max<int>(1, m_data.m_rows);
        const int columns = std::max<int>(1, m_data.m_columns);
        const int rowHeight = (frame.bottom - frame.top) / rows;
        const int columnWidth = (frame.right - frame.left) / columns;
        if (rowHeight <= 0 || columnWidth <= 0 || p.y < frame.top || p.x < frame.left)
            return -1;
        // Example: a 200 px wide frame with 2 columns gives 100 px per column, so x = 150 in row 0
        // is index 1. Integer division leaves the remainder pixels at the right and bottom outside
        // every cell.
        const int row = (p.y - frame.top) / rowHeight;
        const int column = (p.x - frame.left) / columnWidth;
        if (row >= rows || column >= columns)
            return -1;
        index = row * columns + column;
    }
    Rect cell, face;
    if (!cellOf(index, cell, face))
        return -1;
    const gaugegeo::Pointer pointer =
        gaugegeo::PointerOf(m_props, face, m_data.m_values[index], m_scale.m_equidistantTickLength);
    // A hit needs a pointer polygon of at least three points that contains p.
    if (pointer.hit.size() < 3 || !HitRgn(p, pointer.hit.data(), int(pointer.hit.size())))
        return -1;
    return index;
}

void CGaugeCtrl::dragTo(Point p)
{
    const int i = m_behaviour.draggedIndex;
    Rect cell, face;
    // Nothing happens when the range is empty or the dragged index has no cell.
    if (m_props.Num(GaugeProp::StartValue) == m_props.Num(GaugeProp::EndValue) ||
        !cellOf(i, cell, face))
        return;
    double v = 0;
    if (gaugegeo::IsLinear(m_props.I16(GaugeProp::GaugeType))) {
        v = gaugegeo::LinearDragValue(m_props, face, p);
    } else {
        // A dial may give no value for a point, and then the drag step is ignored.
        const std::optional<double> dial = gaugegeo::DialDragValue(m_props, face, p);
        if (!dial)
            return;
        v = *dial;
    }
    m_data.m_values[i] = v;
    m_data.m_changed[i] = 1;
    // The value is marked changed so Draw repaints its cell. Behaviour processing gets WriteStyle
    // 1 as its write flag, and MoveRefresh repaints at once rather than waiting.
    m_behaviour.Process(i, m_props.I16(GaugeProp::WriteStyle) == 1);
    InvalidateControl();
    if (m_props.Bool(GaugeProp::MoveRefresh))
        UpdateWindowNow();
}

void CGaugeCtrl::OnMouse(com::MouseAction action, int button, int shift, int x, int y)
{
    const com::Variant b{std::int16_t(button)}, s{std::int16_t(shift)}, px{std::int32_t(x)},
        py{std::int32_t(y)};
    const auto valueEvent = [this](com::DispId event) {
        const int i = m_behaviour.draggedIndex;
        // Reports 0 when the dragged index is out of range or no values exist.
        const double v = m_data.m_values && i < ValueCount() ? m_data.m_values[i] : 0.0;
        fire(event, {com::Variant(v), com::Variant(std::int16_t(i))});
    };
    const short writeStyle = m_props.I16(GaugeProp::WriteStyle);
    // Only the left button drags: the others neither start, move nor end a drag.
    const bool left = button & kLeftButton;
    switch (action) {
    case com::MouseAction::Down:
        m_mouseDown = true;
        // The mouse event is always fired before any drag handling.
        fire(gauge::EvMouseDown, {b, s, px, py});
        if (!left)
            break;
        m_behaviour.moved = false;
        // A drag starts only when WriteStyle is non-zero, no drag is running and the press hits a
        // pointer.
        if (writeStyle != 0 && !m_behaviour.dragging) {
            const int hit = hitTest({x, y});
            if (hit >= 0) {
                m_behaviour.dragging = true;
                m_behaviour.draggedIndex = hit;
                valueEvent(gauge::EvStartMove);
            }
        }
        break;
    case com::MouseAction::Move:
        fire(gauge::EvMouseMove, {b, s, px, py});
        if (m_behaviour.dragging && left)
            dragTo({x, y});
        break;
    case com::MouseAction::Up: {
        const Rect r = ClientRect();
        // A click needs a press seen by this control and a release inside the client rect.
        const bool click = m_mouseDown && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        m_mouseDown = false;
        fire(gauge::EvMouseUp, {b, s, px, py});
        if (click)
            fire(gauge::EvClick, {});
        if (!m_behaviour.dragging || !left)
            break;
        const int i = m_behaviour.draggedIndex;
        // The Change event on release needs AllowChangeEvent, WriteStyle 2 and an actual move.
        if (m_props.Bool(GaugeProp::AllowChangeEvent) && writeStyle == 2 && m_behaviour.moved &&
            i < ValueCount())
            fire(gauge::EvChange, {com::Variant(m_data.m_values[i]),
                                   com::Variant(std::int16_t(m_props.I16(GaugeProp::Zone))),
                                   com::Variant(std::int16_t(i))});
        m_behaviour.moved = false;
        // WriteStyle 1 or 2 writes the values out when the drag ends.
        if (writeStyle == 1 || writeStyle == 2)
            m_data.WriteData(m_data.m_values, m_data.m_rows, m_data.m_columns);
        m_behaviour.dragging = false;
        valueEvent(gauge::EvEndMove);
        break;
    }
    case com::MouseAction::DoubleClick:
        fire(gauge::EvDblClick, {});
        break;
    }
}

void CGaugeCtrl::OnKey(com::KeyAction action, int& keyCode, int shift)
{
    const com::Variant key{std::int16_t(keyCode)}, s{std::int16_t(shift)};
    switch (action) {
    case com::KeyAction::Down:
        fire(gauge::EvKeyDown, {key, s});
        break;
    case com::KeyAction::Press:
        fire(gauge::EvKeyPress, {key});
        break;
    case com::KeyAction::Up:
        fire(gauge::EvKeyUp, {key, s});
        break;
    }
}

// Focus changes only ask for a repaint.
void CGaugeCtrl::OnFocus(bool)
{
    InvalidateControl();
}
