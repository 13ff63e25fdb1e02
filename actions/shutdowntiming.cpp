/*
 * Turns the delays and states of the OS, UPS and remote shutdown pages into the warnings the
 * operator must accept, and keeps the console-wide check mark as one flag that take() reads and
 * lowers in one call.
 */
#include "actions/shutdowntiming.h"

#include "shell/languagetable.h"

namespace {
// Time an operating system is given to complete its shutdown before the UPS may go.
constexpr int kOsShutdownAllowance = 60;
bool g_checkMark = false;
} // namespace

QList<const char*> shutdownTimingWarnings(const ShutdownTimingFacts& f)
{
    QList<const char*> warnings;
    // With an OS delay of 120, a UPS delay of 100 gives "will", 150 (at most 180) gives "might",
    // and 181 gives no warning.
    if (f.os.active && f.ups.active) {
        if (f.ups.delaySeconds < f.os.delaySeconds)
            warnings << GW_TEXT("Warning: The UPS will shut down before the operating system has "
                                "completed its shutdown");
        else if (f.ups.delaySeconds <= f.os.delaySeconds + kOsShutdownAllowance)
            warnings << GW_TEXT("Warning: The UPS might shut down before the operating system has "
                                "completed its shutdown");
    }
    // Both pages must be present, so without an OS page no warning is raised.
    if (f.os.present && f.ups.present && f.ups.active && !f.os.active)
        warnings << GW_TEXT("Warning: The event will shut down the UPS without first performing an "
                            "operating system shutdown");
    if (f.os.active && f.remote.active && f.os.delaySeconds < f.remote.delaySeconds)
        warnings << GW_TEXT(
            "Warning: The operating system might complete its shutdown before the Remote "
            "Shutdown Clients start their shutdowns");
    return warnings;
}

namespace ShutdownCheckMark {

void raise()
{
    g_checkMark = true;
}

bool take()
{
    const bool was = g_checkMark;
    g_checkMark = false;
    return was;
}

bool raised()
{
    return g_checkMark;
}

} // namespace ShutdownCheckMark
