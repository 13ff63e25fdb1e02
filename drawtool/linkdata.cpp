/*
 * Holds a control's numeric values, lays them out as a grid of cells, and brackets each paint
 * between StartBitmapDraw and EndBitmapDraw. Values arrive as a list text or a tab and
 * carriage-return grid, go through AllocValues, then invalidate the control. StartBitmapDraw
 * rebuilds the layout when the inner rect changes and may draw into a memory context the manager
 * holds. The matching EndBitmapDraw on the same thread blits it back and restores shared state.
 * Flashing advances when FlashTick receives the manager's tick count.
 */
#include "drawtool/linkdata.h"

#include <QThread>

#include <algorithm>

std::vector<Rect> LayoutCells(const Rect& r, int rows, int columns, int count)
{
    std::vector<Rect> cells;
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    const float cw = float(r.right - r.left) / float(columns);
    const float ch = float(r.bottom - r.top) / float(rows);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            if (int(cells.size()) >= count)
                return cells;
            // Each cell is the rounded float size minus 1, offset by its rounded cumulative
            // position so errors do not add up. Width 100 in 3 columns gives cells 32 past left at
            // offsets 0, 33 and 67. Filling stops at count, row by row.
            Rect cell{r.left, r.top, r.left + int(cw + 0.5f) - 1, r.top + int(ch + 0.5f) - 1};
            GetOffsetRect(cell, int(cw * float(col) + 0.5f), int(ch * float(row) + 0.5f));
            cells.push_back(cell);
        }
    }
    return cells;
}

int RepaintControlNow(CLinkControl* control)
{
    if (control && control->HasWindow())
        control->UpdateWindowNow();
    return 0;
}

// A null manager selects CLinkManager::Instance(); screen DPI serves until StartBitmapDraw reads
// the device's.
CLinkData::CLinkData(CLinkControl* control, CLinkManager* manager)
    : m_control(control), m_manager(manager ? manager : &CLinkManager::Instance()),
      m_watch(std::make_shared<CWatchEntry>())
{
    m_watch->control = control;
    m_logPixelsX = m_manager->ScreenLogPixelsX();
    m_logPixelsY = m_manager->ScreenLogPixelsY();
    m_manager->Registry().Add(m_watch);
    m_manager->Register(this);
    AllocValues(1);
}

CLinkData::~CLinkData()
{
    m_manager->Unregister(this);
    m_manager->Registry().Remove(m_watch);
    FreeNode(m_values);
    FreeNode(m_changed);
    FreeNode(m_cells);
    FreeNode(m_faces);
}

void CLinkData::SetControl(CLinkControl* control)
{
    m_control = control;
    // m_control is only touched on the control's thread; the watch entry's copy is written under
    // its mutex because the entry is shared with the manager's registry.
    std::lock_guard lock(m_watch->mutex);
    m_watch->control = control;
}

void CLinkData::invalidate()
{
    if (m_control)
        m_control->InvalidateControl();
}

int CLinkData::PixelsX(int twips) const
{
    // 1440 twips per inch, truncated: 100 twips at 96 DPI is 6.67, giving 6.
    return int(twips * (1.0 / 1440) * m_logPixelsX);
}
int CLinkData::PixelsY(int twips) const
{
    return int(twips * (1.0 / 1440) * m_logPixelsY);
}

void CLinkData::OffsetRectWithFrame(Rect& r, CBorderDraw& border, int bevelX, int bevelY,
                                    int showFrame)
{
    // Negative bevel sizes count as 0. A shown frame then removes m_borderWidth from every side,
    // and m_frameShown records showFrame either way.
    if (border.m_bevelStyle != CBorderDraw::None) {
        const int bx = std::max(0, bevelX);
        const int by = std::max(0, bevelY);
        r.left += bx;
        r.right -= bx;
        r.top += by;
        r.bottom -= by;
    }
    border.m_frameShown = short(showFrame);
    if (showFrame)
        ExpandRect(r, -border.m_borderWidth);
}

void CLinkData::OffsetRectWithFrame(Rect& r, CBorderDraw& border, int showFrame)
{
    OffsetRectWithFrame(r, border, PixelsX(std::max<int>(0, border.m_bevelWidth)),
                        PixelsY(std::max<int>(0, border.m_bevelHeight)), showFrame);
}

void CLinkData::GetFrameRect(Rect& out, CBorderDraw& border, int showFrame)
{
    const CLinkControl* control = ReturnOleControlClass();
    // Unless both a control and ReturnWindow() are available, the frame is laid on a 100 x 100
    // rect. The result is then kept at least one pixel wide and high.
    out = (control && ReturnWindow()) ? control->ClientRect() : Rect{0, 0, 100, 100};
    OffsetRectWithFrame(out, border, showFrame);
    if (out.left >= out.right)
        out.right = out.left + 1;
    if (out.top >= out.bottom)
        out.bottom = out.top + 1;
}

gdi::DeviceContext* CLinkData::StartBitmapDraw(gdi::DeviceContext& dc, Rect& bounds, Rect invalid,
                                               CBorderDraw& border, int showFrame)
{
    CLinkManager& mgr = *m_manager;
    // EndBitmapDraw restores the saved priority; m_boosted keeps a second call from overwriting
    // the saved value.
    if (mgr.Settings().boost && !m_boosted) {
        m_savedPriority = int(QThread::currentThread()->priority());
        QThread::currentThread()->setPriority(QThread::HighestPriority);
        m_boosted = true;
    }
    m_watch->paintPending = 0;
    m_logPixelsX = dc.logPixelsX();
    m_logPixelsY = dc.logPixelsY();
    m_outerRect = bounds;

    const bool bevel = border.m_bevelStyle != CBorderDraw::None;
    if (bevel) {
        OffsetRectWithFrame(bounds, border, PixelsX(border.m_bevelWidth),
                            PixelsY(border.m_bevelHeight), showFrame);
    } else {
        border.m_frameShown = short(showFrame);
        if (showFrame)
            ExpandRect(bounds, -border.m_borderWidth);
    }
    // The cell layout is rebuilt only when the inner rect differs from the last one or none has
    // been laid out yet.
    if (bounds != m_layoutRect || m_layoutRect.isEmpty()) {
        m_layoutRect = bounds;
        RecalcNewLayout(&bounds);
    }
    // Without a positive bevel, bounds grows one pixel right and down for the border paint.
    // shrinkAgain takes it back afterwards when only a frame was shown.
    if (!bevel || border.m_bevelWidth <= 0)
        bounds.right += 1;
    if (!bevel || border.m_bevelHeight <= 0)
        bounds.bottom += 1;
    const bool shrinkAgain = !bevel && showFrame && border.m_borderWidth > 0;

    m_target = &dc;
    m_buffered = false;
    // Buffering needs a raster display, the bitmap setting, and no buffered paint already under
    // way. m_buffering lives in the manager, so a paint started during another's buffer draws
    // straight to dc.
    if (dc.isRasterDisplay() && !mgr.m_buffering && mgr.Settings().bitmapDraw) {
        const int w = invalid.width();
        const int h = invalid.height();
        if (w <= 0 || h <= 0) {
            m_drawDC = &dc;
            return &dc;
        }
        std::unique_ptr<gdi::DeviceContext> mem = dc.createCompatibleDC();
        const gdi::Bitmap bitmap = mem ? mgr.SharedBitmap(dc, w, h) : gdi::Bitmap();
        if (mem && !bitmap.isNull()) {
            mgr.m_previousBitmap = mem->selectBitmap(bitmap);
            ++mgr.m_nesting;
            // The memory bitmap covers only the invalid area; moving the window origin to its
            // corner lets drawing use dc's coordinates.
            mem->setWindowOrg({invalid.left, invalid.top});
            border.PaintBorder(*mem, m_outerRect, bounds);
            m_lastDrawRect = bounds;
            if (shrinkAgain) {
                bounds.right -= 1;
                bounds.bottom -= 1;
            }
            mgr.m_buffering = true;
            m_buffered = true;
            m_blitRect = invalid;
            // The manager owns the memory context; the returned pointer stays valid until
            // EndBitmapDraw resets it.
            mgr.m_memDC = std::move(mem);
            m_drawDC = mgr.m_memDC.get();
            return m_drawDC;
        }
    }
    border.PaintBorder(dc, m_outerRect, bounds);
    m_lastDrawRect = bounds;
    if (shrinkAgain) {
        bounds.right -= 1;
        bounds.bottom -= 1;
    }
    m_drawDC = &dc;
    return &dc;
}

bool CLinkData::FlashActive() const
{
    return m_flashOn || (m_flashEnabled && IsItemActive());
}

void CLinkData::EndBitmapDraw(int transparent)
{
    CLinkManager& mgr = *m_manager;
    CLinkControl* control = ReturnOleControlClass();
    if (control && !control->AmbientUserMode())
        transparent = 0;
    const gdi::ColorRef back = gdi::translateOleColor(control ? control->BackColor() : 0xFFFFFF);

    if (m_drawDC && control && !control->IsEnabled() && m_drawDisabledShadow) {
        gdi::DeviceContext& dc = *m_drawDC;
        dc.saveDC();
        dc.setBkMode(gdi::BkMode::Transparent);
        dc.setTextColor(gdi::rgb(0, 0, 0));
        dc.setBkColor(gdi::rgb(255, 255, 255));
        dc.selectBrush(gdi::Brush::halftone());
        dc.selectPen(gdi::Pen::null());
        // Masks a halftone over the last drawn rect to grey a disabled control; saveDC and
        // restoreDC keep the drawing state intact.
        dc.setRop2(gdi::Rop2::MaskPen);
        // The null pen leaves out the last row and column, so ask for one more.
        Rect r = m_lastDrawRect;
        r.right += 1;
        r.bottom += 1;
        dc.rectangle(r);
        dc.restoreDC();
    }

    if (m_buffered && mgr.m_memDC && m_target) {
        gdi::DeviceContext& mem = *mgr.m_memDC;
        // In flash phase 1 the buffered drawing is blanked to the background colour before the
        // blit, which keys on that same colour when transparent.
        if (mgr.IsFlashing(this) && FlashActive() && m_flashPhase == 1)
            mem.fillRect(m_lastDrawRect, gdi::Brush::solid(back));
        const Rect& v = m_blitRect;
        if (transparent)
            m_target->transparentBlt(v.left, v.top, v.width(), v.height(), mem, v.left, v.top,
                                     back);
        else
            m_target->bitBlt(v.left, v.top, v.width(), v.height(), mem, v.left, v.top);
        // Undoes the manager's buffering state in reverse order: flag, nesting count, original
        // bitmap, then the context itself.
        mgr.m_buffering = false;
        --mgr.m_nesting;
        mem.selectBitmap(mgr.m_previousBitmap);
        mgr.m_previousBitmap = {};
        mgr.m_memDC.reset();
    }
    m_buffered = false;
    m_target = nullptr;
    m_drawDC = nullptr;
    if (m_boosted) {
        QThread::currentThread()->setPriority(QThread::Priority(m_savedPriority));
        m_boosted = false;
    }
}

int CLinkData::RecalcNewLayout(const Rect* r)
{
    // A null rect forgets the layout and only makes sure the cell and face arrays hold max(1,
    // m_count) entries.
    if (!r)
        m_layoutRect = {};
    const int count = std::max<int>(1, m_count);
    if (count != m_allocatedCount || !m_cells || !m_faces) {
        // On failure both arrays are freed and the allocated count zeroed, so the next call
        // retries.
        if (!GetRECTNode(m_cells, count) || !GetRECTNode(m_faces, count)) {
            FreeNode(m_cells);
            FreeNode(m_faces);
            m_allocatedCount = 0;
            return 0;
        }
        m_allocatedCount = count;
    }
    if (!r)
        return 1;
    if (count == 1) {
        m_cells[0] = *r;
        m_faces[0] = RecalcFace(*r);
    } else {
        // A ragged Clip text can leave fewer values than rows x columns: only those get cells.
        const std::vector<Rect> cells = LayoutCells(*r, m_rows, m_columns, count);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            m_cells[i] = cells[i];
            m_faces[i] = RecalcFace(cells[i]);
        }
    }
    RecalcLedGeometry();
    return 1;
}

bool CLinkData::AllocValues(std::size_t count)
{
    // The counts are 16-bit: a text with more values than that is refused like a failed
    // allocation.
    if (count > std::size_t(kMaxValues) || !GetBOOLNode(m_changed, int(count)) ||
        !GetDoubleNode(m_values, int(count))) {
        FreeNode(m_changed);
        FreeNode(m_values);
        m_count = 0;
        m_rows = 0;
        m_columns = 0;
        if (m_control)
            m_control->FireError(kOutOfMemory, "Out of memory");
        return false;
    }
    // Every value is marked changed. m_rows and m_columns are left for the caller, and
    // GetDoubleNode has zeroed the values.
    std::fill(m_changed, m_changed + count, 1);
    m_count = short(count);
    return true;
}

void CLinkData::DoSetValue(const CDString& text)
{
    const char sep = ListSeparator();
    const std::string& s = text.str();
    // count is separators + 1, the size Split returns, so pieces can be indexed up to count. With
    // ',' as separator, "1,2.5,,x" gives four rows of one column: 1, 2.5, 0, 0.
    const std::size_t count = std::size_t(std::count(s.begin(), s.end(), sep)) + 1;
    if (!AllocValues(count))
        return;
    m_columns = 1;
    m_rows = short(count);
    const std::vector<CDString> pieces = text.Split(sep);
    for (std::size_t i = 0; i < count; ++i)
        m_values[i] = ReadNumber(pieces[i].str());
    invalidate();
}

CDString CLinkData::DoGetValue()
{
    std::string out;
    const char dec = DecimalChar();
    for (int i = 0; m_values && i < m_count; ++i) {
        std::string v = FormatG(m_values[i]);
        if (dec != '.') {
            const auto pos = v.find('.');
            if (pos != std::string::npos)
                v[pos] = dec;
        }
        if (i)
            out += ListSeparator();
        out += v;
    }
    return CDString(out);
}

void CLinkData::DoSetClip(const CDString& text)
{
    std::string s;
    s.reserve(std::size_t(text.GetLength()));
    for (char ch : text.str())
        if (ch != '\n')
            s += ch;
    std::vector<std::string> items(1);
    int rows = 1;
    int columns = 0;
    // Tab and carriage return both end an item. The first carriage return fixes the column count
    // at the items so far, and later ones add rows only when text follows. "1 TAB 2 CR LF 3 TAB 4
    // CR LF" gives four items, 2 columns and 2 rows.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == '\t' || ch == '\r') {
            if (ch == '\r' && columns == 0)
                columns = int(items.size());
            if (ch == '\r' && i + 1 < s.size())
                ++rows;
            items.emplace_back();
        } else {
            items.back() += ch;
        }
    }
    // A final carriage return ends the last row without starting an item.
    if (!s.empty() && s.back() == '\r')
        items.pop_back();
    if (columns == 0)
        columns = int(items.size());
    const std::size_t count = items.size();
    if (!AllocValues(count))
        return;
    m_columns = short(columns);
    m_rows = short(rows);
    for (std::size_t i = 0; i < count; ++i)
        m_values[i] = ReadNumber(items[i]);
    invalidate();
}

CDString CLinkData::DoGetClip()
{
    std::string out;
    if (!m_values || m_count <= 0)
        return {};
    // Rows are joined with CR LF and cells with tabs, in '.' notation whatever DecimalChar is; a
    // short last row stops at m_count.
    const int columns = std::max<int>(1, m_columns);
    for (int row = 0; row < m_rows; ++row) {
        if (row)
            out += "\r\n";
        for (int col = 0; col < columns; ++col) {
            const int i = row * columns + col;
            if (i >= m_count)
                break;
            if (col)
                out += '\t';
            out += FormatG(m_values[i]);
        }
    }
    return CDString(out);
}

bool CLinkData::InRunMode() const
{
    const CLinkControl* control = ReturnOleControlClass();
    return !control || control->AmbientUserMode();
}

void CLinkData::CheckFlashOn()
{
    // Outside user mode flashing stops; otherwise m_flashOn decides whether it starts or stops.
    if (ReturnOleControlClass() && !InRunMode())
        FlashTimerDestroy();
    else if (m_flashOn)
        InitiateFlash();
    else
        FlashTimerDestroy();
}

int CLinkData::InitiateFlash()
{
    // Restarts the timing from now in phase 1; returns whether the manager took the block onto its
    // flashing list.
    m_flashStart = m_manager->Now();
    m_flashPhase = 1;
    return m_manager->AddFlashing(this) ? 1 : 0;
}

int CLinkData::FlashTimerDestroy()
{
    // Only a block that was flashing is invalidated and repainted.
    if (!m_manager->RemoveFlashing(this))
        return 0;
    invalidate();
    RepaintControlNow(m_control);
    return 1;
}

void CLinkData::DoFlash(std::uint32_t now)
{
    if (m_flashSpeed <= 0)
        m_flashSpeed = 50;
    // The phase flips every m_flashSpeed ticks. Start 1000, now 1175, speed 50: 175 / 50 = 3, odd,
    // so phase 1.
    m_flashPhase = std::int32_t(((now - m_flashStart) / std::uint32_t(m_flashSpeed)) % 2);
    invalidate();
    RepaintControlNow(m_control);
}

void CLinkData::FlashTick(std::uint32_t now)
{
    const bool timeUp = now - m_flashStart > std::uint32_t(std::max(0, m_flashTime));
    // Stops unless forced on by m_flashOn, or enabled and still within m_flashTime; a negative
    // m_flashTime counts as 0. A repaint follows only when the phase changes.
    if (!m_flashOn && (!m_flashEnabled || timeUp)) {
        FlashTimerDestroy();
        return;
    }
    if (m_flashSpeed < 50)
        m_flashSpeed = 50;
    const auto phase = std::int32_t(((now - m_flashStart) / std::uint32_t(m_flashSpeed)) % 2);
    if (phase != m_flashPhase)
        DoFlash(now);
}

int CLinkData::WriteData(const double*, int, int)
{
    return 0;
}
int CLinkData::WriteData(double)
{
    return 0;
}
int CLinkData::WriteData(const CDString&)
{
    return 0;
}
int CLinkData::WriteData(const std::vector<CDString>&)
{
    return 0;
}
