/*
 * Runs the process-wide machinery behind the data blocks. A registry holds shared watch entries,
 * and a watchdog thread walks it every third of its period, posting an update to each control
 * whose update region has waited longer than the period. Entry mutexes let Remove detach a control
 * even while a walk holds the entry. A Qt timer drives OnTimer, which ticks each block in the
 * flashing list, and SharedBitmap hands out one off-screen bitmap that only grows.
 */
#include "drawtool/linkmanager.h"

#include "drawtool/linkcontrol.h"
#include "drawtool/linkdata.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <chrono>

// Truncating to 32 bits makes the value wrap about every 49.7 days; tick values are compared by
// unsigned subtraction, so a wrap between two readings still gives the right gap.
std::uint32_t SystemTickCount()
{
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CLinkRegistry::Add(const std::shared_ptr<CWatchEntry>& entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    // Every change bumps m_changes, so a Walk that dropped the registry lock can tell its index
    // may no longer be valid.
    ++m_changes;
}

void CLinkRegistry::Remove(const std::shared_ptr<CWatchEntry>& entry)
{
    {
        std::lock_guard lock(m_mutex);
        m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
        ++m_changes;
    }
    // Waits for an update the watchdog may be doing for this entry right now.
    std::lock_guard lock(entry->mutex);
    // Walk copies the shared_ptr, so the entry may outlive this call; with control cleared under
    // its mutex, any later look at the entry skips it.
    entry->control = nullptr;
}

std::size_t CLinkRegistry::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::uint64_t CLinkRegistry::ChangeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changes;
}

// The period is at least 3 ms, so the wait of period / 3 is never zero; without a clock the system
// tick count is used.
CPaintWatchdog::CPaintWatchdog(CLinkRegistry& registry, int periodMs, TickSource clock,
                               bool startThread)
    : m_registry(registry), m_period(std::max(3, periodMs)),
      m_clock(clock ? std::move(clock) : TickSource(SystemTickCount))
{
    if (startThread)
        m_thread = std::thread([this] { run(); });
}

CPaintWatchdog::~CPaintWatchdog()
{
    {
        // Setting m_stop under the mutex before notifying means the thread either sees it in the
        // wait predicate or is woken from the wait, so the join does not sit out a full period.
        std::lock_guard lock(m_stopMutex);
        m_stop = true;
    }
    m_stopCv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CPaintWatchdog::run()
{
    std::unique_lock lock(m_stopMutex);
    while (!m_stop) {
        // The stop mutex is released during Walk, so the destructor can set m_stop without waiting
        // for a walk to finish.
        lock.unlock();
        Walk();
        lock.lock();
        m_stopCv.wait_for(lock, std::chrono::milliseconds(m_period / 3), [this] { return m_stop; });
    }
}

void CPaintWatchdog::Walk()
{
    std::unique_lock lock(m_registry.m_mutex);
    // If the change count differs after the registry lock is dropped and retaken, the vector may
    // have shifted, so the walk stops and leaves the rest for the next walk.
    const std::uint64_t changes = m_registry.m_changes;
    for (std::size_t i = 0; i < m_registry.m_entries.size(); ++i) {
        // A copy, not a reference, keeps the entry alive while the registry lock is released
        // below.
        const std::shared_ptr<CWatchEntry> entry = m_registry.m_entries[i];
        bool overdue = false;
        {
            std::lock_guard entryLock(entry->mutex);
            if (!entry->control || !entry->control->HasUpdateRegion())
                continue;
            const std::uint32_t now = m_clock();
            const std::uint32_t pending = entry->paintPending;
            // A pending value of 0 means no wait is being timed, so the first walk that sees an
            // update region stamps now; the value 1 is never overdue. Example: period 100, pending
            // 4294967290 and now 100 give an unsigned gap of 106, so the paint is overdue.
            if (pending == 0)
                entry->paintPending = now;
            else if (pending != 1 && now - pending > std::uint32_t(m_period))
                overdue = true;
        }
        if (!overdue)
            continue;
        // The registry lock is dropped while posting, so Add and Remove are not held up; control
        // is checked again because Remove may have cleared it in between.
        lock.unlock();
        {
            std::lock_guard entryLock(entry->mutex);
            if (entry->control)
                entry->control->PostUpdateWindow();
        }
        lock.lock();
        if (m_registry.m_changes != changes)
            break;
    }
    // Counted even when the walk stops early.
    ++m_walks;
}

CLinkManager::CLinkManager(Options options) : m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = SystemTickCount;
    // Only a QGuiApplication has screens; otherwise the 96 defaults stay. Example: 119.6 rounds to
    // 120, and a reported 0 still gives 1.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            m_screenDpiX = std::max(1, int(screen->logicalDotsPerInchX() + 0.5));
            m_screenDpiY = std::max(1, int(screen->logicalDotsPerInchY() + 0.5));
        }
    }
    if (m_options.startWatchdog && m_options.settings.thread)
        m_watchdog = std::make_unique<CPaintWatchdog>(m_registry, m_options.settings.refreshTimer,
                                                      m_options.clock);
}

CLinkManager::~CLinkManager()
{
    // The watchdog thread is joined first; the QPointer is null if the application, the timer's
    // parent, has already deleted the timer.
    m_watchdog.reset();
    if (m_timer)
        delete m_timer.data();
}

CLinkManager& CLinkManager::Instance()
{
    static CLinkManager manager([] {
        Options o;
        o.settings = CToolSettings::Read(CToolSettings::DefaultPath());
        return o;
    }());
    return manager;
}

std::uint32_t CLinkManager::Now() const
{
    return m_options.clock();
}

void CLinkManager::Register(CLinkData* block)
{
    (void)block;
    ensureTimer();
}

void CLinkManager::Unregister(CLinkData* block)
{
    RemoveFlashing(block);
}

void CLinkManager::ensureTimer()
{
    // The timer is made at most once, and never without an application or with startTimer off.
    if (m_timer || !m_options.startTimer || !QCoreApplication::instance())
        return;
    // Parented to the application so it goes away with the event loop it runs in.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(m_options.timerMs);
    // The timer is the connection's context, so the connection ends with it.
    QObject::connect(timer, &QTimer::timeout, timer, [this] { OnTimer(); });
    timer->start();
    m_timer = timer;
}

bool CLinkManager::IsFlashing(const CLinkData* block) const
{
    return std::find(m_flashing.begin(), m_flashing.end(), block) != m_flashing.end();
}

bool CLinkManager::AddFlashing(CLinkData* block)
{
    // A block is listed at most once; adding it again returns false.
    if (IsFlashing(block))
        return false;
    m_flashing.push_back(block);
    return true;
}

bool CLinkManager::RemoveFlashing(CLinkData* block)
{
    const auto it = std::find(m_flashing.begin(), m_flashing.end(), block);
    if (it == m_flashing.end())
        return false;
    m_flashing.erase(it);
    return true;
}

void CLinkManager::OnTimer()
{
    // A tick that leads back here, for example through a repaint that runs events, is ignored
    // instead of walking the list twice.
    if (m_inTick)
        return;
    m_inTick = true;
    // A block may leave the list (or be destroyed by a repaint) while the walk runs.
    const std::vector<CLinkData*> blocks = m_flashing;
    for (CLinkData* block : blocks)
        if (IsFlashing(block))
            block->FlashTick(Now());
    m_inTick = false;
}

gdi::Bitmap CLinkManager::SharedBitmap(gdi::DeviceContext& compatibleWith, int w, int h)
{
    // Example: holding 200 x 50 and asked for 100 x 80, the new bitmap is 200 x 80.
    if (!m_bitmap.isNull() && m_bitmap.width() >= w && m_bitmap.height() >= h)
        return m_bitmap;
    // Grows to cover every size asked for so far, so controls of different shapes do not
    // make it again on every paint.
    const int newW = std::max(w, m_bitmap.width());
    const int newH = std::max(h, m_bitmap.height());
    m_bitmap = {};
    m_bitmap = compatibleWith.createCompatibleBitmap(newW, newH);
    return m_bitmap;
}
