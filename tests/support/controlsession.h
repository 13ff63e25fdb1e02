#pragma once

#include "control/controllink.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/support/consolesession.h"
#include "tests/support/shownboxes.h"
#include "tests/support/waitfor.h"

#include <QTemporaryDir>

#include <memory>

namespace gwtest {

// What the control dialogs and pages need of a console: an engine link and the control
// link over it, with the session reset and message boxes answered by script.
class ControlSession {
public:
    ControlSession()
    {
        resetConsoleSession();
        renew();
    }
    ~ControlSession()
    {
        control.reset();
        link.reset();
        GwMessageBox::Script::stop();
    }
    // A new link and control link, as a console that starts again has.
    void renew()
    {
        control.reset();
        link.reset();
        session().registered = 0;
        EngineConnection::Timing timing;
        timing.keepAlivePeriodMs = 3600 * 1000;
        link = std::make_unique<EngineConnection>(model, settings, timing);
        control = std::make_unique<ControlLink>(*link, nullptr);
    }
    // Connects and waits for the registration.
    bool connectTo(quint16 port)
    {
        return link->connectTo(QStringLiteral("127.0.0.1"), port) &&
               waitFor([] { return session().registered == 1; });
    }
    // Logs in as the stand-in's administrator.
    bool logIn()
    {
        link->sendLogIn(QStringLiteral("admin"), QStringLiteral("gridwarden"));
        return waitFor([] { return session().loggedIn == 1; });
    }
    static QStringList shownTexts() { return shownBoxTexts(); }

    QTemporaryDir dir;
    ConsoleSettings settings{dir.filePath(QStringLiteral("gwclient.ini"))};
    UpsDataModel model;
    std::unique_ptr<EngineConnection> link;
    std::unique_ptr<ControlLink> control;
};

} // namespace gwtest
