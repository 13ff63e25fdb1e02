#pragma once

#include <QByteArray>

namespace platform::shm {

// Whether the system name of a shared object leads to the object open as fd (the name
// may be gone, or lead to another object made since). For this folder's classes only.
bool nameLeadsTo(int fd, const QByteArray& systemName);

} // namespace platform::shm
