#pragma once

#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/support/consolesession.h"
#include "tests/support/scriptedengine.h"
#include "tests/support/shownboxes.h"
#include "tests/support/waitfor.h"

#include <QByteArray>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace gwtest {

// What a dialog that shows and changes the engine's settings needs of a console: an
// engine link over a real socket, a scripted engine that registers every console and
// answers the requests found in `replies`, and message boxes answered by script.
class EngineDialogSession {
public:
    EngineDialogSession()
    {
        resetConsoleSession();
        EngineConnection::Timing timing;
        timing.keepAlivePeriodMs = 3600 * 1000;
        link = std::make_unique<EngineConnection>(model, settings, timing);
    }
    ~EngineDialogSession()
    {
        link.reset();
        GwMessageBox::Script::stop();
    }
    // Connects to the scripted engine and waits for the registration.
    bool connectToScripted()
    {
        engine.onMessage = [this](const QByteArray& m) {
            if (m.startsWith("100,"))
                engine.send("101,11,0,0,0,0,0");
            else if (replies.contains(m))
                engine.send(replies.value(m));
        };
        return connectTo(engine.serverPort());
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
    MessageDispatcher* dispatcher() { return &link->dispatcher(); }
    // The messages the engine received that start with `prefix`, in order.
    QList<QByteArray> sent(const QByteArray& prefix) const
    {
        QList<QByteArray> found;
        for (const QByteArray& m : engine.messages)
            if (m.startsWith(prefix))
                found << m;
        return found;
    }
    // Waits until the engine received `message` exactly.
    bool received(const QByteArray& message)
    {
        return waitFor([&] { return engine.messages.contains(message); });
    }
    static QStringList shownTexts() { return shownBoxTexts(); }

    QTemporaryDir dir;
    ConsoleSettings settings{dir.filePath(QStringLiteral("gwclient.ini"))};
    UpsDataModel model;
    std::unique_ptr<EngineConnection> link;
    ScriptedEngine engine;
    QMap<QByteArray, QByteArray> replies; // request -> the engine's answer
};

} // namespace gwtest
