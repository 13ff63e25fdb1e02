#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace platform {

// Lets a program end cleanly on SIGTERM or SIGINT: the signal handler only writes a byte
// into a socket pair, and the event loop calls onSignal, where the program closes its
// sockets and flushes its files before it quits. SIGPIPE is ignored, so a peer that went
// away gives a write error rather than the end of the program. One per process.
class TerminationSignals {
public:
    // False when the socket pair could not be made (nothing is installed then).
    bool install(std::function<void()> onSignal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform
