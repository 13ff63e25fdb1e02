#pragma once

#include <QList>

// What the shutdown tab's pages say when the Event Manager validates them.
struct ShutdownPageFacts {
    bool present = false; // the kind is available, so its page is on the tab
    bool active = false;  // not disabled for all events and enabled for this event
    int delaySeconds = 0;
};

struct ShutdownTimingFacts {
    ShutdownPageFacts os;
    ShutdownPageFacts ups;
    ShutdownPageFacts remote;
};

// The warnings (English texts) the operator must accept, in the order they are asked;
// the first one answered No fails the check.
QList<const char*> shutdownTimingWarnings(const ShutdownTimingFacts& facts);

// The console-wide shutdown check mark: raised by every new shutdown page and by a
// change that enables Apply on one; the timing check runs only while it is raised and
// lowers it when it starts, so a second Apply right after a refusal is not asked again.
namespace ShutdownCheckMark {
void raise();
// Lowers the mark; whether it was raised.
bool take();
bool raised();
} // namespace ShutdownCheckMark
