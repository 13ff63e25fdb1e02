#pragma once

#include <QByteArray>

namespace platform {

// Tells the service manager that started this daemon about its state ("READY=1",
// "STOPPING=1", "STATUS=..."; lines joined by "\n"), as a datagram to the socket named in
// NOTIFY_SOCKET (a path, or "@name" for an abstract one). Without that variable the
// daemon was not started by a manager that listens, and nothing is sent. Returns whether
// the manager got the message; false with a reason in *why when it could not be sent.
bool notifyServiceManager(const QByteArray& state, QByteArray* why = nullptr);

} // namespace platform
