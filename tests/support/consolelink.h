#pragma once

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

// What a test of the console's dialogs needs of a console: its settings file, the UPS data
// model and an engine link over a real socket, with the session reset and message boxes
// answered by script.
class ConsoleLink {
public:
    ConsoleLink()
    {
        resetConsoleSession();
        renewLink();
    }
    ~ConsoleLink()
    {
        link.reset();
        GwMessageBox::Script::stop();
    }
    // A new link, as a console that starts again has.
    void renewLink()
    {
        link.reset();
        session().registered = 0;
        EngineConnection::Timing timing;
        timing.keepAlivePeriodMs = 3600 * 1000;
        link = std::make_unique<EngineConnection>(model, settings, timing);
    }
    // Connects to an engine (scripted or a stand-in) and waits for the registration.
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
};

} // namespace gwtest
