/*
 * Tests CPaintWatchdog and the link registry with a control whose update region and post count are
 * atomics, since the watchdog thread touches them. quiet() turns off the timer and the watchdog
 * thread, so the first two tests drive Walk by hand with an injected clock. The last starts the
 * watchdog thread and churns registrations under it.
 */
#include "drawtool/linkdata.h"
#include "platform/gdi/recordingdc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The watchdog calls HasUpdateRegion and PostUpdateWindow from its own thread.
class WatchedControl : public CLinkControl {
public:
    std::atomic<bool> updateRegion{false};
    std::atomic<int> posts{0};

    Rect ClientRect() const override { return {0, 0, 50, 50}; }
    void InvalidateControl() override { updateRegion = true; }
    void UpdateWindowNow() override { updateRegion = false; }
    bool HasUpdateRegion() const override { return updateRegion; }
    void PostUpdateWindow() override { ++posts; }
};

CLinkManager::Options quiet()
{
    CLinkManager::Options o;
    o.startTimer = false;
    o.startWatchdog = false;
    return o;
}

// A walk stamps the clock when it first sees an update region. It posts an update only once more
// than the 1000 period has passed: 1100 - 100 is not enough, 1101 is.
TEST(PaintWatchdog, UpdatesAWindowWhosePaintIsOverdue)
{
    CLinkManager manager(quiet());
    std::atomic<std::uint32_t> now{100};
    CPaintWatchdog watchdog(
        manager.Registry(), 1000, [&] { return now.load(); }, false);
    WatchedControl control;
    CLinkData data(&control, &manager);

    watchdog.Walk();
    EXPECT_EQ(data.PaintPendingTime(), 0u) << "no update region, nothing to watch";
    control.updateRegion = true;
    watchdog.Walk();
    EXPECT_EQ(data.PaintPendingTime(), 100u);
    now = 1100;
    watchdog.Walk();
    EXPECT_EQ(control.posts, 0) << "within the period";
    now = 1101;
    watchdog.Walk();
    EXPECT_EQ(control.posts, 1);

    // A paint start resets the pending time.
    gdi::RecordingDC dc;
    CBorderDraw border;
    Rect bounds{0, 0, 50, 50};
    data.StartBitmapDraw(dc, bounds, bounds, border, 0);
    data.EndBitmapDraw(0);
    EXPECT_EQ(data.PaintPendingTime(), 0u);
}

// Each CLinkData registers when constructed and unregisters when destroyed, so two blocks make
// four counted changes and leave the registry empty.
TEST(PaintWatchdog, RegistryChangesAreCountedAndEndedBlocksAreForgotten)
{
    CLinkManager manager(quiet());
    const auto before = manager.Registry().ChangeCount();
    {
        WatchedControl c;
        CLinkData a(&c, &manager);
        CLinkData b(&c, &manager);
        EXPECT_EQ(manager.Registry().Size(), 2u);
    }
    EXPECT_EQ(manager.Registry().Size(), 0u);
    EXPECT_EQ(manager.Registry().ChangeCount(), before + 4);
}

// Controls come and go on the control thread while the watchdog thread walks the
// registry and posts updates: run under ThreadSanitizer.
TEST(PaintWatchdog, ConcurrentRegistrationAndWalks)
{
    CLinkManager::Options o = quiet();
    o.startWatchdog = true;
    o.settings.thread = 1;
    o.settings.refreshTimer = 30;
    CLinkManager manager(o);
    WatchedControl steady;
    steady.updateRegion = true;
    CLinkData steadyData(&steady, &manager);

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    int churned = 0;
    while (std::chrono::steady_clock::now() < until) {
        WatchedControl c;
        c.updateRegion = true;
        auto block = std::make_unique<CLinkData>(&c, &manager);
        // The sleep gives the watchdog thread chances to walk while this block is registered with
        // an update region.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gdi::RecordingDC dc;
        CBorderDraw border;
        Rect bounds{0, 0, 50, 50};
        block->StartBitmapDraw(dc, bounds, bounds, border, 0);
        block->EndBitmapDraw(0);
        block.reset();
        ++churned;
    }
    EXPECT_GT(churned, 50);
    // The steady block stays registered with its update region set, so its pending time eventually
    // passes the period.
    EXPECT_GT(steady.posts.load(), 0) << "the steady control's overdue paint was posted";
}

} // namespace
