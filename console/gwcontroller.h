#pragma once

#include "platform/ipc/windowchannel.h"

#include <QString>

class ConsoleApp;

// Messages the controller window accepts from other processes.
constexpr quint32 UM_CLOSE_CONSOLE = 1224;
constexpr quint32 UM_SWITCH_SYSTEM = 1225;
constexpr quint32 UM_ACTIVATE_CONSOLE = 1226;

// The hidden window through which other processes, a second start of the console
// among them, reach the running console. It is found by its title.
class CGWController {
public:
    explicit CGWController(ConsoleApp& app);

    bool create();
    qint64 handle(const platform::WindowMessage& message);

    const QString& pendingSystemName() const { return m_pendingSystemName; }

private:
    ConsoleApp& m_app;
    platform::WindowChannel m_channel;
    QString m_pendingSystemName;
};
