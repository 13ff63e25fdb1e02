/*
 * Turns SIGTERM and SIGINT into an event-loop callback through a socket pair. The handler writes
 * one byte to one end, and a QSocketNotifier on the other end reads it and runs onSignal. The pair
 * lives in a file-level global that is made once and reused by later install calls.
 */
#include "platform/system/terminationsignals.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int g_signalPair[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    // Only write is called here because it may be used inside a signal handler; a failed write
    // cannot be reported from there.
    [[maybe_unused]] const auto written = ::write(g_signalPair[1], &byte, 1);
}

} // namespace

bool TerminationSignals::install(std::function<void()> onSignal)
{
    // A later install keeps the existing pair and only replaces the notifier and its callback.
    if (g_signalPair[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPair) != 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPair[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [onSignal = std::move(onSignal)] {
                         char byte = 0;
                         // Each activation reads one byte; bytes still queued make the notifier
                         // fire again.
                         [[maybe_unused]] const auto got = ::read(g_signalPair[0], &byte, 1);
                         onSignal();
                     });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

} // namespace platform
