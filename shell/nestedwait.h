#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QEventLoop;
class QWidget;

// Waiting in a nested event loop, and what may happen meanwhile.
//
// A nested loop (a NestedWait, a message box, a dialog run with exec()) serves every event of
// the console until it ends: engine messages, sockets, timers, queued calls, the operator's
// clicks in other windows. Any handler may run, and some delete windows or their parts. The
// rule every window keeps:
//  - While a modal child of a window runs (a box over it or over one of its parts, a dialog
//    it opened, a wait it runs), the window's parts are not deleted: a change that would
//    delete them (pages, tabs, rows with editors) goes through a DeferredRebuild, which runs it
//    from a queued call once the last modal child of the window has closed. A ModalScope marks
//    the window for as long as the child runs; GwMessageBox::show and NestedWait hold one on
//    the widget they are given, any other exec() over a window's parts holds one itself.
//  - Everything else may be deleted meanwhile: a caller that uses an object after the loop
//    has returned (another window, a page, a reply) holds it by QPointer and checks it first.
//    Parts are deleted with deleteLater, so a call that is still on the stack returns into a
//    living object.
//  - A NestedWait lives on its caller's stack; while it runs, others reach it only through
//    finish(), cancel() and restartTimeout().
// Waits never poll: the loop sleeps until an event comes, and the conditions are asked each
// time it has handled events and is about to sleep again.

// Marks a window (the window of the widget given; none for nullptr) as running a modal child
// for as long as the scope lives.
class ModalScope {
public:
    explicit ModalScope(const QWidget* over);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // Whether a modal child of the widget's window runs.
    static bool active(const QWidget* widget);

private:
    const QWidget* m_window;
};

// A change that deletes parts of a window: run at once when no modal child of the window
// runs, else once, from a queued call, after the last one has closed. Requests made meanwhile
// collapse into that one run, so the change reads the state it follows when it runs.
class DeferredRebuild : public QObject {
    Q_OBJECT
public:
    DeferredRebuild(QWidget* window, std::function<void()> rebuild);
    ~DeferredRebuild() override;

    void request();
    bool pending() const { return m_pending; }

    // From ModalScope: the window's last modal child closed.
    static void windowFreed(const QWidget* window);

private:
    void retry();

    const QWidget* m_window;
    std::function<void()> m_rebuild;
    bool m_pending = false;
};

// Serves the event loop until what the caller waits for has happened, the time is up or the
// wait is cancelled. The owner (a widget, may be nullptr) counts as running a modal child
// meanwhile.
class NestedWait {
public:
    enum class Outcome { Done, TimedOut, Cancelled };
    using Condition = std::function<bool()>;

    explicit NestedWait(QWidget* owner = nullptr);
    ~NestedWait();
    NestedWait(const NestedWait&) = delete;
    NestedWait& operator=(const NestedWait&) = delete;

    // Runs until finish() or cancel(), until done or cancelled holds (either may be empty),
    // or until timeoutMs has passed since the start or the last restartTimeout() (negative:
    // no limit). The conditions only look: they serve no events and show nothing.
    Outcome run(int timeoutMs, const Condition& done = {}, const Condition& cancelled = {});
    // End the wait (called before run(), they end it as soon as it starts).
    void finish() { end(Outcome::Done); }
    void cancel() { end(Outcome::Cancelled); }
    // The time-out counts afresh from now: a quiet time that each sign of life restarts.
    void restartTimeout(int timeoutMs);
    bool isRunning() const { return m_loop != nullptr; }

private:
    void end(Outcome outcome);

    QPointer<QWidget> m_owner;
    QEventLoop* m_loop = nullptr;
    QTimer m_timeout;
    std::optional<Outcome> m_outcome;
};
