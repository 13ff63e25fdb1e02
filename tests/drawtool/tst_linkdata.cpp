/*
 * Tests CLinkData, the per-control value store and painter, and CLinkManager, which owns the
 * shared bitmap, the flash timer and the tool settings. A FakeControl stands in for the host
 * window and records invalidations, repaints and errors. Every manager is built with its timer and
 * watchdog off and, where timing matters, with a clock that reads a test variable. Tests then call
 * OnTimer by hand after moving that variable. The buffered-paint tests draw into a QImage through
 * PainterDC and check pixels, while the layout checks also use a RecordingDC.
 */
#include "drawtool/linkdata.h"
#include "platform/gdi/painterdc.h"
#include "platform/gdi/recordingdc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

using gdi::rgb;

namespace {

// Each override returns or records a plain field, so a test can set the control's state and read
// back how CLinkData used it. onUpdate lets a test run code from inside UpdateWindowNow.
class FakeControl : public CLinkControl {
public:
    Rect client{0, 0, 120, 80};
    bool window = true;
    bool userMode = true;
    bool enabled = true;
    gdi::OleColor back = 0xFFFFFF;
    int invalidations = 0;
    int updates = 0;
    std::vector<std::int32_t> errors;
    std::function<void()> onUpdate;

    bool HasWindow() const override { return window; }
    Rect ClientRect() const override { return client; }
    bool AmbientUserMode() const override { return userMode; }
    bool IsEnabled() const override { return enabled; }
    gdi::OleColor BackColor() const override { return back; }
    void InvalidateControl() override { ++invalidations; }
    void UpdateWindowNow() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
    }
    void FireError(std::int32_t code, const char*) override { errors.push_back(code); }
};

struct SeparatorsGuard {
    SeparatorsGuard(char d, char l) : oldDecimal(DecimalChar()), oldList(ListSeparator())
    {
        SetNumberSeparators(d, l);
    }
    ~SeparatorsGuard() { SetNumberSeparators(oldDecimal, oldList); }
    char oldDecimal, oldList;
};

// Member order matters: now must exist before manager's clock lambda reads it, and manager must
// exist before data registers with it. Destruction runs in reverse, so data leaves the manager
// before the manager goes away.
class LinkDataTest : public ::testing::Test {
protected:
    static CLinkManager::Options options(std::uint32_t* clock)
    {
        CLinkManager::Options o;
        o.clock = [clock] { return *clock; };
        o.startTimer = false;
        o.startWatchdog = false;
        return o;
    }
    std::uint32_t now = 1000;
    CLinkManager manager{options(&now)};
    FakeControl control;
    CLinkData data{&control, &manager};

    // Copies the m_count values that are currently stored.
    std::vector<double> values() const { return {data.m_values, data.m_values + data.m_count}; }
};

TEST_F(LinkDataTest, ValueTextUsesTheListSeparator)
{
    SeparatorsGuard comma(',', ';');
    struct Case {
        const char* name;
        const char* text;
        std::vector<double> values;
    };
    // DoSetValue splits on the list separator, here ';'. Empty or unreadable pieces become 0, and
    // the comma is not read as a decimal point. Every value is marked changed, the control is
    // invalidated once, and the data is one column with a row per value.
    const Case cases[] = {
        {"three numbers", "1.5;2;-3e1", {1.5, 2, -30}},
        {"empty text is one zero", "", {0}},
        {"unreadable and empty pieces are zero", "abc;;4", {0, 0, 4}},
        {"comma is not the decimal point of the runtime", "1,5;2", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.invalidations = 0;
        data.DoSetValue(c.text);
        EXPECT_EQ(values(), c.values);
        EXPECT_EQ(data.m_columns, 1);
        EXPECT_EQ(data.m_rows, short(c.values.size()));
        EXPECT_EQ(control.invalidations, 1);
        for (int i = 0; i < data.m_count; ++i)
            EXPECT_EQ(data.m_changed[i], 1);
    }
    // DoGetValue joins the values with whichever separators are in force at that moment, so the
    // nested guard turns "1,5;2" into "1.5,2".
    data.DoSetValue("1.5;2");
    EXPECT_EQ(data.DoGetValue().str(), "1,5;2");
    SeparatorsGuard point('.', ',');
    EXPECT_EQ(data.DoGetValue().str(), "1.5,2");
}

TEST_F(LinkDataTest, ClipTextRowsAndColumns)
{
    struct Case {
        const char* name;
        const char* text;
        int count, columns, rows;
        std::vector<double> values;
        const char* back;
    };
    // A tab starts a new column and CRLF a new row, and the widest row sets the column count. A
    // final line end adds no row, but a final tab adds a zero item. Ragged rows are not padded,
    // and DoGetClip writes the values back with no final line end.
    const Case cases[] = {
        {"two lines of two", "1\t2\r\n3\t4\r\n", 4, 2, 2, {1, 2, 3, 4}, "1\t2\r\n3\t4"},
        {"no final line end", "1\t2\r\n3\t4", 4, 2, 2, {1, 2, 3, 4}, "1\t2\r\n3\t4"},
        {"a tab at the very end is one more item", "1\t2\t", 3, 3, 1, {1, 2, 0}, "1\t2\t0"},
        {"empty", "", 1, 1, 1, {0}, "0"},
        {"one number", "7.25", 1, 1, 1, {7.25}, "7.25"},
        {"ragged second line", "1\t2\r\n3", 3, 2, 2, {1, 2, 3}, "1\t2\r\n3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.DoSetClip(c.text);
        EXPECT_EQ(data.m_count, c.count);
        EXPECT_EQ(data.m_columns, c.columns);
        EXPECT_EQ(data.m_rows, c.rows);
        EXPECT_EQ(values(), c.values);
        EXPECT_EQ(data.DoGetClip().str(), c.back);
    }
}

TEST_F(LinkDataTest, TooManyValuesFireOutOfMemoryAndKeepNothing)
{
    // 40000 commas ask for 40001 values. That fires kOutOfMemory once and leaves no storage at
    // all, yet a later small assignment still works.
    data.DoSetValue(CDString(std::string(40000, ',')));
    ASSERT_EQ(control.errors, (std::vector<std::int32_t>{CLinkData::kOutOfMemory}));
    EXPECT_EQ(data.m_count, 0);
    EXPECT_EQ(data.m_values, nullptr);
    EXPECT_EQ(data.DoGetValue().str(), "");
    EXPECT_EQ(data.DoGetClip().str(), "");
    EXPECT_EQ(data.RecalcNewLayout(&control.client), 1); // lays out one cell all the same
    data.DoSetClip(CDString(std::string(40000, '\r') + "1"));
    EXPECT_EQ(control.errors.size(), 2u);
    data.DoSetValue("3");
    EXPECT_EQ(values(), std::vector<double>{3});
}

TEST_F(LinkDataTest, FrameRectangle)
{
    // The default thick bevel of 80 twips is 80 × 96 / 1440 = 5.33 pixels, truncated to 5. Showing
    // the frame adds the 1-pixel border, giving 6.
    CBorderDraw border; // thick bevel of 80 twips: 5 pixels at 96 per inch
    border.m_borderWidth = 1;
    Rect r;
    data.GetFrameRect(r, border, 0);
    EXPECT_EQ(r, (Rect{5, 5, 115, 75}));
    EXPECT_EQ(border.m_frameShown, 0);
    data.GetFrameRect(r, border, 1);
    EXPECT_EQ(r, (Rect{6, 6, 114, 74}));
    EXPECT_EQ(border.m_frameShown, 1);

    control.window = false;
    // Without a window the frame is laid out on a 100×100 area, giving 5 to 95.
    data.GetFrameRect(r, border, 0);
    EXPECT_EQ(r, (Rect{5, 5, 95, 95}));

    control.window = true;
    control.client = {0, 0, 8, 8};
    // An 8×8 client would turn the rectangle inside out, so it is held at one pixel, 6 to 7.
    data.GetFrameRect(r, border, 1);
    EXPECT_EQ(r, (Rect{6, 6, 7, 7})) << "never empty";

    border.m_bevelStyle = CBorderDraw::None;
    control.client = {0, 0, 50, 50};
    data.GetFrameRect(r, border, 0);
    EXPECT_EQ(r, (Rect{0, 0, 50, 50}));
    border.m_bevelStyle = CBorderDraw::Thick;
    // A negative bevel width counts as 0 on the sides, while the height keeps its 5 pixels at top
    // and bottom.
    border.m_bevelWidth = -100; // negative sizes count as 0
    data.GetFrameRect(r, border, 0);
    EXPECT_EQ(r, (Rect{0, 5, 50, 45}));
    EXPECT_EQ(data.PixelsX(1440), 96);
}

TEST(CellLayout, RowsAndColumns)
{
    // The arguments are 2 rows and 3 columns for 6 items. The 100 width gives 33 per column, each
    // cell being 32 wide with a one-pixel gap, and rows are 25 tall with a one-pixel gap. Fewer
    // items give fewer cells, and zero rows or columns still give one cell.
    const auto cells = LayoutCells({0, 0, 100, 50}, 2, 3, 6);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0], (Rect{0, 0, 32, 24}));
    EXPECT_EQ(cells[1], (Rect{33, 0, 65, 24}));
    EXPECT_EQ(cells[5], (Rect{67, 25, 99, 49}));
    EXPECT_EQ(LayoutCells({0, 0, 100, 50}, 2, 2, 3).size(), 3u);
    EXPECT_EQ(LayoutCells({0, 0, 100, 50}, 0, 0, 5).size(), 1u);
}

TEST_F(LinkDataTest, RecalcNewLayoutFillsCellsAndFaces)
{
    data.DoSetClip("1\t2\r\n3\t4");
    const Rect r{10, 10, 110, 60};
    // For a 2×2 grid on a 100×50 area at (10,10), the last cell runs from (60,35) to (109,59), and
    // each face equals its cell here. A single value takes the whole rectangle, and a null
    // rectangle clears m_layoutRect.
    ASSERT_EQ(data.RecalcNewLayout(&r), 1);
    EXPECT_EQ(data.m_allocatedCount, 4);
    EXPECT_EQ(data.m_cells[3], (Rect{60, 35, 109, 59}));
    EXPECT_EQ(data.m_faces[3], data.m_cells[3]);
    data.DoSetValue("5");
    ASSERT_EQ(data.RecalcNewLayout(&r), 1);
    EXPECT_EQ(data.m_cells[0], r);
    data.m_layoutRect = r;
    ASSERT_EQ(data.RecalcNewLayout(nullptr), 1);
    EXPECT_TRUE(data.m_layoutRect.isEmpty());
}

class BufferedPaint : public LinkDataTest {
protected:
    // The screen starts green so any pixel the copy did not touch is easy to see. No bevel and a
    // 1-pixel border keep the frame out of the way.
    BufferedPaint() : screen(120, 80, QImage::Format_RGB32)
    {
        screen.fill(QColor(0, 200, 0));
        border.m_bevelStyle = CBorderDraw::None;
        border.m_borderWidth = 1;
    }
    gdi::ColorRef at(int x, int y) const { return gdi::fromQColor(QColor(screen.pixel(x, y))); }

    QImage screen;
    CBorderDraw border;
};

TEST_F(BufferedPaint, PaintsThroughTheSharedBitmapAndCopiesTheInvalidArea)
{
    gdi::PainterDC dc(&screen);
    Rect bounds{0, 0, 120, 80};
    const Rect invalid{20, 10, 60, 40};
    // The shared bitmap is sized to the 40×30 invalid area, and its window origin is set to the
    // area's top-left corner, so drawing in control coordinates lands in the bitmap. While one
    // paint is buffering, a second StartBitmapDraw returns dc itself.
    gdi::DeviceContext* draw = data.StartBitmapDraw(dc, bounds, invalid, border, 0);
    ASSERT_NE(draw, &dc);
    EXPECT_TRUE(data.IsBuffering());
    EXPECT_EQ(manager.SharedBitmapSize(), (gdi::Size{40, 30}));
    EXPECT_EQ(draw->windowOrg(), (Point{20, 10}));
    draw->fillRect({0, 0, 120, 80}, gdi::Brush::solid(rgb(255, 0, 0)));
    // A nested paint meanwhile goes direct.
    CLinkData other(&control, &manager);
    Rect b2{0, 0, 10, 10};
    EXPECT_EQ(other.StartBitmapDraw(dc, b2, {0, 0, 10, 10}, border, 0), &dc);
    other.EndBitmapDraw(0);
    data.EndBitmapDraw(0);
    EXPECT_FALSE(data.IsBuffering());
    EXPECT_EQ(at(20, 10), rgb(255, 0, 0));
    EXPECT_EQ(at(59, 39), rgb(255, 0, 0));
    EXPECT_EQ(at(19, 10), rgb(0, 200, 0)) << "outside the invalid area nothing changes";
    EXPECT_EQ(at(60, 39), rgb(0, 200, 0));
}

TEST_F(BufferedPaint, SharedBitmapOnlyGrows)
{
    gdi::PainterDC dc(&screen);
    // The bitmap keeps the largest size seen on each axis: widths 50, 30 and 10 give 50, and
    // heights 50, 80 and 10 give 80.
    for (const Rect& v : {Rect{0, 0, 50, 50}, Rect{0, 0, 30, 80}, Rect{5, 5, 15, 15}}) {
        Rect bounds{0, 0, 120, 80};
        ASSERT_NE(data.StartBitmapDraw(dc, bounds, v, border, 0), &dc);
        data.EndBitmapDraw(0);
    }
    EXPECT_EQ(manager.SharedBitmapSize(), (gdi::Size{50, 80}));
}

TEST_F(BufferedPaint, ZeroWidthInvalidAreaPaintsNothing)
{
    gdi::PainterDC dc(&screen);
    border.m_bevelStyle = CBorderDraw::Thick;
    Rect bounds{0, 0, 120, 80};
    // A zero-width invalid area returns dc, allocates no bitmap and leaves every pixel as it was,
    // even with a frame requested.
    EXPECT_EQ(data.StartBitmapDraw(dc, bounds, {30, 0, 30, 80}, border, 1), &dc);
    data.EndBitmapDraw(0);
    EXPECT_TRUE(manager.SharedBitmapSize() == (gdi::Size{0, 0}));
    for (int x = 0; x < 120; x += 7)
        EXPECT_EQ(at(x, 0), rgb(0, 200, 0));
}

TEST_F(BufferedPaint, InnerRectangleAndLayout)
{
    gdi::RecordingDC rec(8, 16, 200, 200, true);
    Rect bounds{0, 0, 100, 60};
    border.m_bevelStyle = CBorderDraw::Thick; // 5 pixels each way
    // With the thick bevel, the layout is inset 5 for the bevel plus 1 for the border, giving 6.
    // Cell 0 takes the whole layout.
    data.StartBitmapDraw(rec, bounds, {0, 0, 100, 60}, border, 1);
    EXPECT_EQ(data.m_layoutRect, (Rect{6, 6, 94, 54}));
    EXPECT_EQ(data.m_cells[0], data.m_layoutRect);
    EXPECT_EQ(bounds, (Rect{6, 6, 94, 54})) << "bevel sizes set: no growth";
    data.EndBitmapDraw(0);

    border.m_bevelStyle = CBorderDraw::None;
    bounds = {0, 0, 100, 60};
    // Without a bevel, bounds first grows by one and is then inset by the 1-pixel frame;
    // m_lastDrawRect keeps the grown size.
    data.StartBitmapDraw(rec, bounds, {0, 0, 100, 60}, border, 1);
    EXPECT_EQ(data.m_layoutRect, (Rect{1, 1, 99, 59}));
    EXPECT_EQ(data.m_lastDrawRect, (Rect{1, 1, 100, 60}));
    EXPECT_EQ(bounds, (Rect{1, 1, 99, 59})) << "grown by one, then shrunk again for the frame";
    data.EndBitmapDraw(0);
}

TEST_F(BufferedPaint, TransparentCopyLeavesTheBackColourOutExceptInDesignMode)
{
    control.back = 0x00FF00FF; // magenta as OLE colour (0x00BBGGRR)
    for (const bool userMode : {true, false}) {
        SCOPED_TRACE(userMode ? "run mode" : "design mode");
        screen.fill(QColor(0, 200, 0));
        control.userMode = userMode;
        gdi::PainterDC dc(&screen);
        Rect bounds{0, 0, 120, 80};
        gdi::DeviceContext* draw = data.StartBitmapDraw(dc, bounds, {0, 0, 120, 80}, border, 0);
        draw->fillRect(bounds, gdi::Brush::solid(0x00FF00FF));
        draw->fillRect({10, 10, 20, 20}, gdi::Brush::solid(rgb(0, 0, 255)));
        // EndBitmapDraw(1) copies transparently: in run mode, pixels in the control's back colour
        // are skipped and the green shows through. In design mode every pixel is copied.
        data.EndBitmapDraw(1);
        EXPECT_EQ(at(15, 15), rgb(0, 0, 255));
        EXPECT_EQ(at(50, 50), userMode ? rgb(0, 200, 0) : rgb(255, 0, 255));
    }
}

TEST_F(BufferedPaint, DisabledControlIsShadedEveryOtherPixel)
{
    control.enabled = false;
    gdi::PainterDC dc(&screen);
    Rect bounds{0, 0, 120, 80};
    gdi::DeviceContext* draw = data.StartBitmapDraw(dc, bounds, {0, 0, 120, 80}, border, 0);
    draw->fillRect({0, 0, 120, 80}, gdi::Brush::solid(rgb(250, 250, 250)));
    data.EndBitmapDraw(0);
    const Rect& last = data.m_lastDrawRect;
    int dark = 0, light = 0;
    // The shading darkens about every other pixel, so the dark and light counts stay within 120 of
    // each other. (1,0) being dark and (0,0) light fixes where the pattern starts.
    for (int y = last.top; y < std::min(last.bottom, 80); ++y)
        for (int x = last.left; x < std::min(last.right, 120); ++x)
            (at(x, y) == 0 ? dark : light) += 1;
    EXPECT_NEAR(dark, light, 120);
    EXPECT_GT(dark, 4000);
    EXPECT_EQ(at(1, 0), 0u);
    EXPECT_EQ(at(0, 0), rgb(250, 250, 250));
}

TEST_F(BufferedPaint, FlashPhaseOneBlanksTheContent)
{
    data.m_flashOn = true;
    // CheckFlashOn registers the data with the manager. In phase 1, the copy paints the back
    // colour over the blue content; in phase 0, the content shows.
    data.CheckFlashOn();
    ASSERT_TRUE(manager.IsFlashing(&data));
    ASSERT_EQ(data.m_flashPhase, 1);
    control.back = 0x00FFFFFF;
    gdi::PainterDC dc(&screen);
    Rect bounds{0, 0, 120, 80};
    gdi::DeviceContext* draw = data.StartBitmapDraw(dc, bounds, {0, 0, 120, 80}, border, 0);
    draw->fillRect({0, 0, 120, 80}, gdi::Brush::solid(rgb(0, 0, 255)));
    data.EndBitmapDraw(0);
    EXPECT_EQ(at(40, 40), rgb(255, 255, 255));
    data.m_flashPhase = 0;
    draw = data.StartBitmapDraw(dc, bounds, {0, 0, 120, 80}, border, 0);
    draw->fillRect({0, 0, 120, 80}, gdi::Brush::solid(rgb(0, 0, 255)));
    data.EndBitmapDraw(0);
    EXPECT_EQ(at(40, 40), rgb(0, 0, 255));
}

TEST_F(LinkDataTest, FlashOnTogglesThePhaseWithTheInjectedClock)
{
    data.m_flashOn = true;
    // A speed of 10 is raised to 50 by the first tick. After that, each 50-unit step of the clock
    // flips the phase, and the later flips each repaint once. With FlashOn there is no time limit,
    // so a clock far ahead still leaves the data flashing.
    data.m_flashSpeed = 10;
    data.CheckFlashOn();
    EXPECT_EQ(data.m_flashStart, 1000u);
    EXPECT_EQ(data.InitiateFlash(), 0) << "already flashing";
    now = 1060;
    manager.OnTimer();
    EXPECT_EQ(data.m_flashSpeed, 50) << "raised by the first tick";
    EXPECT_EQ(data.m_flashPhase, 1);
    EXPECT_EQ(control.updates, 0);
    now = 1100;
    manager.OnTimer();
    EXPECT_EQ(data.m_flashPhase, 0);
    EXPECT_EQ(control.updates, 1);
    now = 1150;
    manager.OnTimer();
    EXPECT_EQ(data.m_flashPhase, 1);
    EXPECT_EQ(control.updates, 2);
    now = 1000050; // FlashOn never times out (same phase as before)
    manager.OnTimer();
    EXPECT_TRUE(manager.IsFlashing(&data));
    data.m_flashOn = false;
    // Turning FlashOn off unregisters the data and repaints at once, which is the third update.
    data.CheckFlashOn();
    EXPECT_FALSE(manager.IsFlashing(&data));
    EXPECT_EQ(control.updates, 3) << "stopping repaints at once";
}

TEST_F(LinkDataTest, LinkFlashingStopsAfterFlashTime)
{
    data.m_flashEnabled = true;
    data.m_flashTime = 2000;
    // The start is now = 1000, so at 3000 the elapsed time equals FlashTime, 2000, and flashing
    // goes on. At 3001 it has been exceeded, and flashing stops.
    data.InitiateFlash();
    now = 3000;
    manager.OnTimer();
    EXPECT_TRUE(manager.IsFlashing(&data)) << "exactly FlashTime is not later";
    now = 3001;
    manager.OnTimer();
    EXPECT_FALSE(manager.IsFlashing(&data));

    data.m_flashEnabled = false;
    data.InitiateFlash();
    manager.OnTimer();
    EXPECT_FALSE(manager.IsFlashing(&data)) << "neither flag: stops at the first tick";
}

TEST_F(LinkDataTest, FlashingStopsInDesignModeAndWithTheBlock)
{
    // In design mode, CheckFlashOn does not register. A CLinkData that is destroyed leaves the
    // flashing set, so the count drops back to 0 and the next tick finds nothing to touch.
    data.m_flashOn = true;
    control.userMode = false;
    data.CheckFlashOn();
    EXPECT_FALSE(manager.IsFlashing(&data));
    control.userMode = true;
    {
        FakeControl c2;
        CLinkData temp(&c2, &manager);
        temp.m_flashOn = true;
        temp.CheckFlashOn();
        EXPECT_EQ(manager.FlashingCount(), 1u);
    }
    EXPECT_EQ(manager.FlashingCount(), 0u);
    manager.OnTimer(); // nothing left to touch
}

TEST_F(LinkDataTest, ATickDuringATickIsSkipped)
{
    data.m_flashOn = true;
    data.m_flashSpeed = 50;
    data.CheckFlashOn();
    int nested = 0;
    // The nested OnTimer, run from inside the repaint, is skipped even though the clock has moved
    // enough to flip the phase again, so only one update is counted.
    control.onUpdate = [&] {
        ++nested;
        now += 50; // would change the phase again
        manager.OnTimer();
    };
    now += 100;
    manager.OnTimer();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(control.updates, 1);
}

TEST_F(LinkDataTest, ProcessLinkMembersDoNothingWithoutALinkEngine)
{
    data.DoSetValue("4");
    const double v[] = {1, 2};
    // With no link engine, every write, poke and request returns 0, and the stored values stay as
    // they were.
    EXPECT_EQ(data.WriteData(v, 1, 2), 0);
    EXPECT_EQ(data.WriteData(9.0), 0);
    EXPECT_EQ(data.DoPoke(), 0);
    EXPECT_EQ(data.DoRequest(), 0);
    EXPECT_EQ(values(), std::vector<double>{4});
    EXPECT_FALSE(data.IsItemActive());
}

TEST(ToolSettings, ReadFromTheInstallationsIniDirectory)
{
    const QString path = CToolSettings::DefaultPath();
    EXPECT_EQ(QFileInfo(path).fileName(), "QXTools.ini");
    EXPECT_EQ(QFileInfo(path).absoluteDir(), QDir(QStringLiteral(GW_ROOT_DIR "/ini")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(GW_ROOT_DIR "/console/libqxtool32.so")));

    QTemporaryDir dir;
    // A missing file gives the defaults. The keys are read from the [draw] and [CFG] sections, and
    // a RefreshTimer of -5 is raised to 30.
    const CToolSettings missing = CToolSettings::Read(dir.filePath("none.ini"));
    EXPECT_EQ(missing.bitmapDraw, 1);
    EXPECT_EQ(missing.thread, 1);
    EXPECT_EQ(missing.refreshTimer, 1400);
    QFile f(dir.filePath("QXTools.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[draw]\nbitmapdraw=0\n[CFG]\nBoost=1\nThread=0\nRefreshTimer=-5\n");
    f.close();
    const CToolSettings s = CToolSettings::Read(f.fileName());
    EXPECT_EQ(s.bitmapDraw, 0);
    EXPECT_EQ(s.boost, 1);
    EXPECT_EQ(s.thread, 0);
    EXPECT_EQ(s.refreshTimer, 30) << "a period that would spin is raised";
}

TEST(ToolSettings, BitmapDrawOffPaintsDirect)
{
    std::uint32_t now = 0;
    CLinkManager::Options o;
    o.clock = [&] { return now; };
    o.startTimer = false;
    o.startWatchdog = false;
    // With bitmapDraw set to 0, StartBitmapDraw always paints straight to the given DC.
    o.settings.bitmapDraw = 0;
    CLinkManager manager(o);
    CLinkData data(nullptr, &manager);
    QImage img(20, 20, QImage::Format_RGB32);
    gdi::PainterDC dc(&img);
    CBorderDraw border;
    Rect b{0, 0, 20, 20};
    EXPECT_EQ(data.StartBitmapDraw(dc, b, b, border, 0), &dc);
    data.EndBitmapDraw(0);
}

} // namespace
