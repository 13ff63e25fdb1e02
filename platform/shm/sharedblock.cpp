/*
 * Wraps a POSIX shared-memory object mapped for reading and writing. create and open get a
 * descriptor from shm_open and pass it to map, which sizes the mapping with fstat and hands both
 * descriptor and mapping to a SharedBlock; the destructor releases them. The descriptor stays open
 * after mapping, because Lock takes flock on it and removeName compares it with what the name
 * currently leads to.
 */
#include "platform/shm/sharedblock.h"

#include "platform/shm/shmname.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

QByteArray encodedName(const QString& baseName)
{
    return SharedBlock::systemName(baseName).toLocal8Bit();
}

// Only "no such object" is turned into kNotFound; other error numbers pass through unchanged.
int reported(int error)
{
    return error == ENOENT ? SharedBlock::kNotFound : error;
}

} // namespace

QString SharedBlock::systemName(const QString& baseName)
{
    // Slashes become '_' so the name keeps its single leading slash: prefix "t/1" and base "stats"
    // give "/t_1stats".
    QString prefix = qEnvironmentVariable("GW_SHM_PREFIX");
    prefix.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QLatin1Char('/') + prefix + baseName;
}

SharedBlock::~SharedBlock()
{
    if (m_data)
        ::munmap(m_data, m_size);
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<SharedBlock> SharedBlock::map(int fd, const QString& baseName, int* error)
{
    // A zero-size object cannot be mapped; one opened between another process's shm_open and
    // ftruncate in create is refused with EINVAL.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
        *error = info.st_size <= 0 ? EINVAL : errno;
        ::close(fd);
        return nullptr;
    }
    const size_t size = size_t(info.st_size);
    // MAP_SHARED: writes are seen by every process mapping the same object.
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        *error = errno;
        ::close(fd);
        return nullptr;
    }
    *error = 0;
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SharedBlock> block(new SharedBlock(fd, static_cast<char*>(data), size));
    block->m_baseName = baseName;
    return block;
}

std::unique_ptr<SharedBlock> SharedBlock::open(const QString& baseName, int* error)
{
    // Without O_CREAT, open never makes an object; a missing name reports kNotFound.
    const int fd = ::shm_open(encodedName(baseName).constData(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        *error = reported(errno);
        return nullptr;
    }
    return map(fd, baseName, error);
}

std::unique_ptr<SharedBlock> SharedBlock::create(const QString& baseName, size_t size, int* error)
{
    const QByteArray name = encodedName(baseName);
    ::shm_unlink(name.constData());
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    // On failure the new name is removed, so no unsized object remains for open to find.
    if (::ftruncate(fd, off_t(size)) != 0) {
        *error = errno;
        ::close(fd);
        ::shm_unlink(name.constData());
        return nullptr;
    }
    return map(fd, baseName, error); // a new object reads as zeros
}

void SharedBlock::remove(const QString& baseName)
{
    ::shm_unlink(encodedName(baseName).constData());
}

void SharedBlock::removeName() const
{
    const QByteArray name = encodedName(m_baseName);
    // Unlinks only when the name still leads to this object, compared through the descriptor kept
    // open.
    if (shm::nameLeadsTo(m_fd, name))
        ::shm_unlink(name.constData());
}

SharedBlock::Lock::Lock(const SharedBlock& block) : m_fd(block.m_fd)
{
    // Retried when a signal interrupts the wait.
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

SharedBlock::Lock::~Lock()
{
    ::flock(m_fd, LOCK_UN);
}

} // namespace platform
