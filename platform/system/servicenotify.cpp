/*
 * Sends one state datagram to the Unix socket named in NOTIFY_SOCKET. The name is copied into a
 * sockaddr_un, and a leading "@" is turned into a zero byte for an abstract name. A close-on-exec
 * datagram socket is opened for the single sendto and closed right after. Every failure goes
 * through fail, which fills the reason only when the caller asked for one.
 */
#include "platform/system/servicenotify.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

bool fail(QByteArray* why, const QByteArray& text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

bool notifyServiceManager(const QByteArray& state, QByteArray* why)
{
    const QByteArray name = qgetenv("NOTIFY_SOCKET");
    // An unset or empty variable gives false with an empty reason, so a caller can tell "no
    // manager" apart from a real failure.
    if (name.isEmpty())
        return fail(why, {});
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if ((name[0] != '/' && name[0] != '@') || name.size() >= qsizetype(sizeof address.sun_path))
        return fail(why, "NOTIFY_SOCKET names no socket: " + name);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (name[0] == '@')
        address.sun_path[0] = '\0';
    // The length counts the name's bytes and no terminating zero; for "@x" it is the offset of
    // sun_path plus 2.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(why, QByteArray("cannot make a socket: ") + std::strerror(errno));
    ssize_t sent = -1;
    // A send interrupted by a signal is retried.
    do {
        sent = ::sendto(fd, state.constData(), size_t(state.size()), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&address), length);
    } while (sent < 0 && errno == EINTR);
    // errno is kept before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    // A short send counts as a failure, as does -1.
    if (sent != state.size())
        return fail(why, name + ": " + std::strerror(error));
    return true;
}

} // namespace platform
