#include "platform/shm/sharednamelock.h"

#include "platform/shm/sharedblock.h"
#include "platform/shm/shmname.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::unique_ptr<SharedNameLock> SharedNameLock::take(const QString& baseName, int* error)
{
    const QByteArray name = SharedBlock::systemName(baseName).toLocal8Bit();
    for (;;) {
        const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = errno;
            return nullptr;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            *error = errno;
            ::close(fd);
            return nullptr;
        }
        // A holder that lets go removes the name first: whoever locked the old object
        // meanwhile starts again with the new name.
        if (shm::nameLeadsTo(fd, name)) {
            *error = 0;
            return std::unique_ptr<SharedNameLock>(new SharedNameLock(fd, name));
        }
        ::close(fd);
    }
}

SharedNameLock::~SharedNameLock()
{
    ::shm_unlink(m_name.constData());
    ::close(m_fd);
}

} // namespace platform
