/*
 * Checks the socket error layer: errno values become the fixed numbers callers compare against,
 * each of those numbers has a message of its own, and the last socket error is kept separately for
 * each thread.
 */
#include "platform/net/socketerror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace platform;

TEST(SocketError, ErrnoValuesMapToTheNumbersCallersKnow)
{
    // Where EAGAIN and EWOULDBLOCK share a value, the two rows check one mapping twice; ENOENT
    // stands for any errno the mapping does not list.
    const std::pair<int, int> cases[] = {
        {0, 0},
        {EINTR, 10004},
        {EINVAL, 10022},
        {EAGAIN, 10035},
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10035}, // a connect under way is "would block"
        {EALREADY, 10037},
        {ENOTSOCK, 10038},
        {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},
        {ECONNABORTED, 10053},
        {ECONNRESET, 10054},
        {EPIPE, 10054},
        {EISCONN, 10056},
        {ENOTCONN, 10057},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {EHOSTUNREACH, 10065},
        {ENOENT, 10022}, // anything unexpected is an invalid argument
    };
    for (const auto& [errnoValue, socketError] : cases)
        EXPECT_EQ(socketErrorFromErrno(errnoValue), socketError) << "errno " << errnoValue;
}

TEST(SocketError, EveryNumberHasAText)
{
    for (const int e : {10004, 10022, 10035, 10036, 10037, 10047, 10054, 10056, 10061, 10065})
        EXPECT_STRNE(socketErrorText(e), "unknown socket error") << e;
    // 4711 is in no list, so it gets the fallback text that the loop above must never see.
    EXPECT_STREQ(socketErrorText(4711), "unknown socket error");
}

TEST(SocketError, LastErrorBelongsToTheThread)
{
    setLastSocketError(sockerr::ConnectionRefused);
    std::thread other([] {
        EXPECT_EQ(lastSocketError(), 0);
        setLastSocketError(sockerr::TimedOut);
    });
    other.join();
    EXPECT_EQ(lastSocketError(), sockerr::ConnectionRefused);
}
