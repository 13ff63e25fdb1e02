#pragma once

#include "drawtool/toolsettings.h"
#include "platform/gdi/devicecontext.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CLinkControl;
class CLinkData;

// Milliseconds of a monotonic clock, wrapping like a tick count.
using TickSource = std::function<std::uint32_t()>;
std::uint32_t SystemTickCount();

// A data block's entry in the registry: what the watchdog may touch. It outlives the
// data block while the watchdog holds it, so a block that goes away during an update
// is simply skipped.
struct CWatchEntry {
    std::mutex mutex; // guards control
    CLinkControl* control = nullptr;
    std::atomic<std::uint32_t> paintPending{0};
};

// All data blocks of the process, guarded by one mutex; the change counter tells a walk
// in progress that the registry changed under it.
class CLinkRegistry {
public:
    void Add(const std::shared_ptr<CWatchEntry>& entry);
    void Remove(const std::shared_ptr<CWatchEntry>& entry);
    std::size_t Size() const;
    std::uint64_t ChangeCount() const;

private:
    friend class CPaintWatchdog;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CWatchEntry>> m_entries;
    std::uint64_t m_changes = 0;
};

// The background thread that makes controls paint when their paint is overdue: every
// period / 3 it walks the registry and updates each window whose update region has
// waited longer than the period.
class CPaintWatchdog {
public:
    // Without startThread nothing walks until Walk() is called.
    CPaintWatchdog(CLinkRegistry& registry, int periodMs, TickSource clock = {},
                   bool startThread = true);
    ~CPaintWatchdog(); // stops and joins the thread
    CPaintWatchdog(const CPaintWatchdog&) = delete;
    CPaintWatchdog& operator=(const CPaintWatchdog&) = delete;

    // One walk of the registry (the thread runs this in a loop).
    void Walk();
    std::uint64_t Walks() const { return m_walks; }

private:
    void run();

    CLinkRegistry& m_registry;
    int m_period;
    TickSource m_clock;
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stop = false;
    std::atomic<std::uint64_t> m_walks{0};
    std::thread m_thread;
};

// The process-wide side of the data blocks: settings, registry and watchdog, the list of
// flashing blocks with its 50 ms timer, and the shared off-screen bitmap. Tests make
// their own with an injected clock and settings; controls use Instance().
class CLinkManager {
public:
    struct Options {
        CToolSettings settings;
        TickSource clock;
        int timerMs = 50;
        bool startTimer = true;    // needs a Qt event loop on the first block's thread
        bool startWatchdog = true; // also needs settings.thread
    };
    explicit CLinkManager(Options options);
    ~CLinkManager();
    CLinkManager(const CLinkManager&) = delete;
    CLinkManager& operator=(const CLinkManager&) = delete;

    // Made with the first data block, settings read from the installation's QXTools.ini.
    static CLinkManager& Instance();

    const CToolSettings& Settings() const { return m_options.settings; }
    // The screen's pixels per inch, measured once (96 without a screen).
    int ScreenLogPixelsX() const { return m_screenDpiX; }
    int ScreenLogPixelsY() const { return m_screenDpiY; }
    std::uint32_t Now() const;
    CLinkRegistry& Registry() { return m_registry; }
    void Register(CLinkData* block);
    void Unregister(CLinkData* block);

    bool IsFlashing(const CLinkData* block) const;
    bool AddFlashing(CLinkData* block);
    bool RemoveFlashing(CLinkData* block);
    std::size_t FlashingCount() const { return m_flashing.size(); }
    // One timer tick: walks the flashing list.
    void OnTimer();

    // The shared off-screen bitmap, grown to at least w x h; null when it cannot be made.
    gdi::Bitmap SharedBitmap(gdi::DeviceContext& compatibleWith, int w, int h);
    gdi::Size SharedBitmapSize() const { return {m_bitmap.width(), m_bitmap.height()}; }

    // The one buffered paint in progress (nested paints go direct).
    std::unique_ptr<gdi::DeviceContext> m_memDC;
    gdi::Bitmap m_previousBitmap;
    int m_nesting = 0;
    bool m_buffering = false;

private:
    void ensureTimer();

    Options m_options;
    int m_screenDpiX = 96;
    int m_screenDpiY = 96;
    CLinkRegistry m_registry;
    std::unique_ptr<CPaintWatchdog> m_watchdog;
    std::vector<CLinkData*> m_flashing;
    bool m_inTick = false;
    QPointer<QTimer> m_timer;
    gdi::Bitmap m_bitmap;
};
