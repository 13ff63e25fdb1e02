#pragma once

namespace platform {

// Socket error numbers as peers and callers of the console know them. Every failure of
// this layer is reported with one of these, whatever errno the system gave.
namespace sockerr {
constexpr int None = 0;
constexpr int Interrupted = 10004;     // WSAEINTR: a wait was cancelled
constexpr int BadHandle = 10009;       // WSAEBADF
constexpr int AccessDenied = 10013;    // WSAEACCES
constexpr int BadAddress = 10014;      // WSAEFAULT
constexpr int InvalidArgument = 10022; // WSAEINVAL
constexpr int TooManyOpen = 10024;     // WSAEMFILE
constexpr int WouldBlock = 10035;      // WSAEWOULDBLOCK
constexpr int InProgress = 10036;      // WSAEINPROGRESS: another blocking call runs
constexpr int Already = 10037;         // WSAEALREADY
constexpr int NotSocket = 10038;       // WSAENOTSOCK
constexpr int MessageSize = 10040;     // WSAEMSGSIZE
constexpr int ProtocolNotSupported = 10043;
constexpr int NotSupported = 10045;       // WSAEOPNOTSUPP
constexpr int FamilyNotSupported = 10047; // WSAEAFNOSUPPORT
constexpr int AddressInUse = 10048;       // WSAEADDRINUSE
constexpr int AddressNotAvailable = 10049;
constexpr int NetworkDown = 10050;
constexpr int NetworkUnreachable = 10051;
constexpr int NetworkReset = 10052;
constexpr int ConnectionAborted = 10053; // WSAECONNABORTED
constexpr int ConnectionReset = 10054;   // WSAECONNRESET
constexpr int NoBuffers = 10055;         // WSAENOBUFS
constexpr int IsConnected = 10056;       // WSAEISCONN
constexpr int NotConnected = 10057;      // WSAENOTCONN
constexpr int Shutdown = 10058;          // WSAESHUTDOWN
constexpr int TimedOut = 10060;          // WSAETIMEDOUT
constexpr int ConnectionRefused = 10061; // WSAECONNREFUSED
constexpr int HostDown = 10064;          // WSAEHOSTDOWN
constexpr int HostUnreachable = 10065;   // WSAEHOSTUNREACH
} // namespace sockerr

// The socket error number for an errno value; unknown values give InvalidArgument,
// 0 gives 0.
int socketErrorFromErrno(int errnoValue);

// A short English description, for logs and test output.
const char* socketErrorText(int socketError);

// The error of the calling thread's last failed socket operation of this layer, as
// callers that only see a failure result read it.
int lastSocketError();
void setLastSocketError(int socketError);

} // namespace platform
