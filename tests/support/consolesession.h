#pragma once

#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"

namespace gwtest {

// The console's session as a test of dialogs wants it: not registered, not logged in, a
// socket link to an engine of level 2, a 24-hour clock and the first date format, and
// message boxes answered by script (none shown yet).
inline void resetConsoleSession()
{
    SessionState& s = session();
    s.registered = 0;
    s.loggedIn = 0;
    s.socketMode = 1;
    s.engineLevel = 2;
    s.display.use24Hour = 1;
    s.display.dateFormat = 0;
    GwMessageBox::Script::answerWith({});
    GwMessageBox::Script::clearShown();
}

} // namespace gwtest
