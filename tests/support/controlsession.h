#pragma once

#include "control/controllink.h"
#include "tests/support/consolelink.h"

#include <memory>

namespace gwtest {

// What the control dialogs and pages need of a console: an engine link and the control
// link over it.
class ControlSession : public ConsoleLink {
public:
    ControlSession() { renew(); }
    ~ControlSession() { control.reset(); }
    // A new link and control link, as a console that starts again has.
    void renew()
    {
        control.reset();
        renewLink();
        control = std::make_unique<ControlLink>(*link, nullptr);
    }

    std::unique_ptr<ControlLink> control;

private:
    // The control link holds the engine link's dispatcher: a new engine link alone would
    // leave it pointing at the old one. renew() replaces both.
    using ConsoleLink::renewLink;
};

} // namespace gwtest
