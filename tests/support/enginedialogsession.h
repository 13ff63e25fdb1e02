#pragma once

#include "enginelink/messagedispatcher.h"
#include "tests/support/consolelink.h"
#include "tests/support/scriptedengine.h"

#include <QByteArray>
#include <QMap>

namespace gwtest {

// What a dialog that shows and changes the engine's settings needs of a console: its
// engine link and a scripted engine that registers every console and answers the
// requests found in `replies`.
class EngineDialogSession : public ConsoleLink {
public:
    // The link goes before the engine it may be connected to.
    ~EngineDialogSession() { link.reset(); }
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

    ScriptedEngine engine;
    QMap<QByteArray, QByteArray> replies; // request -> the engine's answer
};

} // namespace gwtest
