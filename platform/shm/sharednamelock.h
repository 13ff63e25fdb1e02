#pragma once

#include <QString>

#include <memory>

namespace platform {

// The right to create and serve the shared blocks of one name prefix: held by one process
// of the machine at a time, whatever its session, and given up when the process ends,
// however it ends. It is an object of the blocks' own namespace ("/", GW_SHM_PREFIX and the
// base name, as SharedBlock names them) with an advisory lock on it, so two programs that
// would use the same block names always meet at the same lock.
class SharedNameLock {
public:
    // Takes the lock without waiting; nothing when another process holds it (*error is
    // EWOULDBLOCK, or EACCES when it belongs to another user) or it cannot be made.
    static std::unique_ptr<SharedNameLock> take(const QString& baseName, int* error);
    // Removes the name, then lets go: the next taker makes a new one.
    ~SharedNameLock();
    SharedNameLock(const SharedNameLock&) = delete;
    SharedNameLock& operator=(const SharedNameLock&) = delete;

private:
    SharedNameLock(int fd, QByteArray name) : m_fd(fd), m_name(std::move(name)) {}

    int m_fd;
    QByteArray m_name;
};

} // namespace platform
