#pragma once

#include <functional>

// Waits that keep the console alive: the event loop is served (engine messages,
// sockets, the progress dialog's Cancel) until the condition holds, the time runs out
// or the operator cancels.
namespace logwait {

enum class Outcome { Done, TimedOut, Cancelled };

// cancelled is asked between rounds of the event loop; it may be empty.
Outcome serveUntil(const std::function<bool()>& done, int timeoutMs,
                   const std::function<bool()>& cancelled);

} // namespace logwait
