/*
 * Tests platform::notifyServiceManager, which sends its text as one datagram to the Unix socket
 * named by NOTIFY_SOCKET. ManagerSocket binds a receiving socket to a path or an abstract name and
 * sets NOTIFY_SOCKET while it lives, so each test sends and compares the datagram received.
 * Without NOTIFY_SOCKET the call returns false and leaves the reason empty. Unusable values return
 * false with a reason saying what was wrong.
 */
#include "platform/system/servicenotify.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A datagram socket standing in for the service manager's, bound to a path or to an
// abstract name ("@..."), with NOTIFY_SOCKET naming it while the test runs.
class ManagerSocket {
public:
    explicit ManagerSocket(const QByteArray& name) : m_name(name)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is zero-filled by the initializer, so the copied name needs no terminator; the
        // bind length counts just the name's bytes.
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (name.startsWith('@'))
            address.sun_path[0] = '\0';
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
        // bound() stays false when either socket or bind fails; tests assert it before sending.
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        // NOTIFY_SOCKET is set even when binding failed; the destructor always unsets it.
        qputenv("NOTIFY_SOCKET", name);
    }
    ~ManagerSocket()
    {
        qunsetenv("NOTIFY_SOCKET");
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool bound() const { return m_bound; }
    // The next datagram; empty when none came within a second (it was sent before).
    QByteArray receive() const
    {
        pollfd p{m_fd, POLLIN, 0};
        // Waits up to 1000 ms; a timeout or a poll error both give an empty result.
        if (::poll(&p, 1, 1000) != 1)
            return {};
        char buffer[512];
        // A datagram longer than 512 bytes would arrive truncated; each test sends only a short
        // one.
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    bool m_bound = false;
};

QString scratchTemplate()
{
    return qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath()) + "/notifyXXXXXX";
}

TEST(ServiceNotify, ReachesASocketGivenByPath)
{
    const QTemporaryDir dir(scratchTemplate());
    const ManagerSocket manager(QFile::encodeName(dir.filePath("notify")));
    ASSERT_TRUE(manager.bound());
    QByteArray why;
    EXPECT_TRUE(platform::notifyServiceManager("READY=1\nSTATUS=listening on 53334", &why))
        << why.constData();
    EXPECT_EQ(manager.receive(), "READY=1\nSTATUS=listening on 53334");
}

TEST(ServiceNotify, ReachesAnAbstractSocket)
{
    const ManagerSocket manager("@gw-notify-test-" + QByteArray::number(::getpid()));
    ASSERT_TRUE(manager.bound());
    EXPECT_TRUE(platform::notifyServiceManager("STOPPING=1"));
    EXPECT_EQ(manager.receive(), "STOPPING=1");
}

TEST(ServiceNotify, WithoutAManagerNothingIsSentAndNothingIsWrong)
{
    qunsetenv("NOTIFY_SOCKET");
    // why starts non-empty so the test proves the call clears it, not merely leaves it.
    QByteArray why = "unchanged";
    EXPECT_FALSE(platform::notifyServiceManager("READY=1", &why));
    EXPECT_TRUE(why.isEmpty());
}

struct BadSocketCase {
    const char* name;
    QByteArray socket;
    const char* reasonPart;
};

class BadNotifySocket : public ::testing::TestWithParam<BadSocketCase> {};

TEST_P(BadNotifySocket, IsReportedNotCrashedOn)
{
    qputenv("NOTIFY_SOCKET", GetParam().socket);
    QByteArray why;
    EXPECT_FALSE(platform::notifyServiceManager("READY=1", &why));
    // The variable is unset right after the call so no later test sees a bad value.
    qunsetenv("NOTIFY_SOCKET");
    EXPECT_TRUE(why.contains(GetParam().reasonPart)) << why.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadNotifySocket,
    ::testing::Values(BadSocketCase{"RelativeName", "notify", "names no socket"},
                      BadSocketCase{"TooLong", "/" + QByteArray(200, 'x'), "names no socket"},
                      BadSocketCase{"NobodyListens", "/nonexistent/gw/notify", "/nonexistent"}),
    [](const ::testing::TestParamInfo<BadSocketCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
