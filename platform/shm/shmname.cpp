/*
 * Decides whether a name still leads to an open object by opening the name anew and comparing
 * device and inode numbers from fstat. A name that cannot be opened counts as leading elsewhere.
 */
#include "platform/shm/shmname.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::shm {

bool nameLeadsTo(int fd, const QByteArray& systemName)
{
    // Read-only suffices: the descriptor is used only for fstat.
    const int current = ::shm_open(systemName.constData(), O_RDONLY | O_CLOEXEC, 0);
    if (current < 0)
        return false;
    struct stat held {};
    struct stat named {};
    const bool same = ::fstat(fd, &held) == 0 && ::fstat(current, &named) == 0 &&
                      held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    ::close(current);
    return same;
}

} // namespace platform::shm
