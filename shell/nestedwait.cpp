/*
 * Tracks which windows run a modal child, holds back window rebuilds until none does, and runs
 * nested event loops that end on a condition, a time-out or a call. A ModalScope counts itself on
 * its widget's window; when the last scope of a window ends, each pending DeferredRebuild of that
 * window gets a queued retry. NestedWait holds a ModalScope on its owner for the whole run, so
 * rebuilds of that window wait for it.
 */
#include "shell/nestedwait.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QWidget>

namespace {

// Only the user-interface thread runs windows and their loops.
QHash<const QWidget*, int>& modalCounts()
{
    // Window to number of live scopes; an entry is erased when its count falls to zero, so value()
    // gives 0 for a free window.
    static QHash<const QWidget*, int> counts;
    return counts;
}

QList<DeferredRebuild*>& rebuilds()
{
    static QList<DeferredRebuild*> all;
    return all;
}

const QWidget* windowOf(const QWidget* widget)
{
    return widget ? widget->window() : nullptr;
}

} // namespace

ModalScope::ModalScope(const QWidget* over) : m_window(windowOf(over))
{
    if (m_window)
        ++modalCounts()[m_window];
}

ModalScope::~ModalScope()
{
    if (!m_window)
        return;
    auto it = modalCounts().find(m_window);
    if (it == modalCounts().end())
        return;
    // With scopes nested on one window, only the last to end frees it.
    if (--it.value() > 0)
        return;
    modalCounts().erase(it);
    DeferredRebuild::windowFreed(m_window);
}

bool ModalScope::active(const QWidget* widget)
{
    const QWidget* window = windowOf(widget);
    return window && modalCounts().value(window) > 0;
}

DeferredRebuild::DeferredRebuild(QWidget* window, std::function<void()> rebuild)
    : QObject(window), m_window(windowOf(window)), m_rebuild(std::move(rebuild))
{
    rebuilds().append(this);
}

DeferredRebuild::~DeferredRebuild()
{
    rebuilds().removeOne(this);
}

void DeferredRebuild::request()
{
    m_pending = true;
    retry();
}

void DeferredRebuild::retry()
{
    // A box that closed and another that opened before this queued call keep it waiting.
    if (!m_pending || modalCounts().value(m_window) > 0)
        return;
    // Cleared before the call, so a request made by the rebuild itself is kept rather than lost.
    m_pending = false;
    m_rebuild();
}

void DeferredRebuild::windowFreed(const QWidget* window)
{
    for (DeferredRebuild* rebuild : std::as_const(rebuilds())) {
        // Queued, so nothing is rebuilt while the code that ended the last scope is still on the
        // stack.
        if (rebuild->m_window == window && rebuild->m_pending)
            QMetaObject::invokeMethod(rebuild, &DeferredRebuild::retry, Qt::QueuedConnection);
    }
}

NestedWait::NestedWait(QWidget* owner) : m_owner(owner)
{
    m_timeout.setSingleShot(true);
    QObject::connect(&m_timeout, &QTimer::timeout, [this] { end(Outcome::TimedOut); });
}

NestedWait::~NestedWait() = default;

NestedWait::Outcome NestedWait::run(int timeoutMs, const Condition& done,
                                    const Condition& cancelled)
{
    const ModalScope busy(m_owner);
    QEventLoop loop;
    const auto look = [&] {
        if (done && done())
            end(Outcome::Done);
        else if (cancelled && cancelled())
            end(Outcome::Cancelled);
    };
    // A finish() or cancel() before run(), or a condition already true, ends the wait without
    // entering the loop.
    if (!m_outcome)
        look();
    if (!m_outcome) {
        m_loop = &loop;
        if (timeoutMs >= 0)
            m_timeout.start(timeoutMs);
        // The dispatcher says when the loop is about to sleep and when it woke up; between
        // the two, the events that may end the wait have been handled.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            // The loop is the connections' context, so they end when it is destroyed.
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, look);
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, look);
        }
        loop.exec();
        m_loop = nullptr;
        m_timeout.stop();
    }
    // Resets the outcome, so the same NestedWait can run again.
    return *std::exchange(m_outcome, std::nullopt);
}

void NestedWait::restartTimeout(int timeoutMs)
{
    if (m_loop && timeoutMs >= 0)
        m_timeout.start(timeoutMs);
}

void NestedWait::end(Outcome outcome)
{
    // The first outcome wins: a time-out after finish() does not replace Done.
    if (!m_outcome)
        m_outcome = outcome;
    if (m_loop)
        m_loop->quit();
}
