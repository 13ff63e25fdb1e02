/*
 * Maps system errno values to sockerr numbers and those numbers to short texts, each by a linear
 * search of a constant table where the first matching row wins. Several errno values share one
 * number (EACCES and EPERM, EMFILE and ENFILE, ECONNRESET and EPIPE, ENOBUFS and ENOMEM), so the
 * mapping cannot be turned back into errno. The last reported error is kept per thread.
 */
#include "platform/net/socketerror.h"

#include <cerrno>
#include <iterator>

namespace platform {

namespace {

// One row of the errno table: a system errno value and the sockerr number reported for it.
struct ErrnoEntry {
    int errnoValue;
    int socketError;
};

// EINPROGRESS only comes from a non-blocking connect, which callers know as "would
// block"; "another call in progress" is this layer's own state, never an errno.
constexpr ErrnoEntry kErrnoTable[] = {
    {EINTR, sockerr::Interrupted},
    {EBADF, sockerr::BadHandle},
    {EACCES, sockerr::AccessDenied},
    {EPERM, sockerr::AccessDenied},
    {EFAULT, sockerr::BadAddress},
    {EINVAL, sockerr::InvalidArgument},
    {EMFILE, sockerr::TooManyOpen},
    {ENFILE, sockerr::TooManyOpen},
    {EAGAIN, sockerr::WouldBlock},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, sockerr::WouldBlock},
#endif
    {EINPROGRESS, sockerr::WouldBlock},
    {EALREADY, sockerr::Already},
    {ENOTSOCK, sockerr::NotSocket},
    {EMSGSIZE, sockerr::MessageSize},
    {EPROTONOSUPPORT, sockerr::ProtocolNotSupported},
    {EOPNOTSUPP, sockerr::NotSupported},
    {EAFNOSUPPORT, sockerr::FamilyNotSupported},
    {EADDRINUSE, sockerr::AddressInUse},
    {EADDRNOTAVAIL, sockerr::AddressNotAvailable},
    {ENETDOWN, sockerr::NetworkDown},
    {ENETUNREACH, sockerr::NetworkUnreachable},
    {ENETRESET, sockerr::NetworkReset},
    {ECONNABORTED, sockerr::ConnectionAborted},
    {ECONNRESET, sockerr::ConnectionReset},
    {EPIPE, sockerr::ConnectionReset},
    {ENOBUFS, sockerr::NoBuffers},
    {ENOMEM, sockerr::NoBuffers},
    {EISCONN, sockerr::IsConnected},
    {ENOTCONN, sockerr::NotConnected},
    {ESHUTDOWN, sockerr::Shutdown},
    {ETIMEDOUT, sockerr::TimedOut},
    {ECONNREFUSED, sockerr::ConnectionRefused},
    {EHOSTDOWN, sockerr::HostDown},
    {EHOSTUNREACH, sockerr::HostUnreachable},
};

// One row of the text table; it has rows for None and InProgress too, which no errno row yields.
struct TextEntry {
    int socketError;
    const char* text;
};

constexpr TextEntry kTexts[] = {
    {sockerr::None, "no error"},
    {sockerr::Interrupted, "wait cancelled"},
    {sockerr::BadHandle, "bad handle"},
    {sockerr::AccessDenied, "access denied"},
    {sockerr::BadAddress, "bad address"},
    {sockerr::InvalidArgument, "invalid argument"},
    {sockerr::TooManyOpen, "too many open sockets"},
    {sockerr::WouldBlock, "operation would block"},
    {sockerr::InProgress, "another blocking operation is in progress"},
    {sockerr::Already, "operation already in progress"},
    {sockerr::NotSocket, "not a socket"},
    {sockerr::MessageSize, "message too long"},
    {sockerr::ProtocolNotSupported, "protocol not supported"},
    {sockerr::NotSupported, "operation not supported"},
    {sockerr::FamilyNotSupported, "address family not supported"},
    {sockerr::AddressInUse, "address in use"},
    {sockerr::AddressNotAvailable, "address not available"},
    {sockerr::NetworkDown, "network down"},
    {sockerr::NetworkUnreachable, "network unreachable"},
    {sockerr::NetworkReset, "network reset"},
    {sockerr::ConnectionAborted, "connection aborted"},
    {sockerr::ConnectionReset, "connection reset by peer"},
    {sockerr::NoBuffers, "no buffer space"},
    {sockerr::IsConnected, "already connected"},
    {sockerr::NotConnected, "not connected"},
    {sockerr::Shutdown, "socket shut down"},
    {sockerr::TimedOut, "timed out"},
    {sockerr::ConnectionRefused, "connection refused"},
    {sockerr::HostDown, "host down"},
    {sockerr::HostUnreachable, "host unreachable"},
};

// thread_local, so one thread's failure never overwrites another's; each thread starts at 0
// (None), and nothing in this file resets it after a success.
thread_local int t_lastError = 0;

} // namespace

int socketErrorFromErrno(int errnoValue)
{
    // Zero is handled before the search, as the table has no row for it.
    if (errnoValue == 0)
        return sockerr::None;
    for (const ErrnoEntry& e : kErrnoTable) {
        if (e.errnoValue == errnoValue)
            return e.socketError;
    }
    // An errno without a row, for example ENOENT, is reported as InvalidArgument.
    return sockerr::InvalidArgument;
}

const char* socketErrorText(int socketError)
{
    for (const TextEntry& e : kTexts) {
        if (e.socketError == socketError)
            return e.text;
    }
    // A number without a row gets this fixed text rather than a null pointer.
    return "unknown socket error";
}

int lastSocketError()
{
    return t_lastError;
}

void setLastSocketError(int socketError)
{
    // StreamSocket::fail calls this for every failure it records.
    t_lastError = socketError;
}

} // namespace platform
