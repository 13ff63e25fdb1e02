/*
 * Implements the session-wide mutex as an exclusive flock on a file named after the mutex in the
 * IPC directory. The lock belongs to the open descriptor, so closing it, even by the process
 * dying, frees it. wait retries a non-blocking lock every 10 ms.
 */
#include "platform/ipc/namedmutex.h"

#include "platform/ipc/ipcdirectory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

NamedMutex::NamedMutex(const QString& name)
{
    const QByteArray path = QFile::encodeName(ipcObjectPath(name, QStringLiteral(".mutex")));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

NamedMutex::~NamedMutex()
{
    release();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NamedMutex::wait(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    if (m_owned)
        return true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_owned = true;
            return true;
        }
        // A zero or negative time-out still makes exactly one attempt.
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(10);
    }
}

void NamedMutex::release()
{
    if (m_owned && m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
    m_owned = false;
}

} // namespace platform
