#pragma once

// A hostile peer of a TCP server: it holds a number of connections open without saying a
// word, and opens a new one at once whenever one of them is closed or refused, in a thread
// of its own and as fast as it can. Tests use it to see that such a peer cannot keep real
// clients out.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

namespace gwtest {

class ConnectionHolder {
public:
    ConnectionHolder(std::uint16_t port, int count) : m_port(port), m_fds(size_t(count), -1)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~ConnectionHolder()
    {
        m_stop = true;
        m_thread.join();
        for (const int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    ConnectionHolder(const ConnectionHolder&) = delete;
    ConnectionHolder& operator=(const ConnectionHolder&) = delete;

    // Connections opened so far, the first ones included.
    int opened() const { return m_opened; }

private:
    int open()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address); // in progress
        ++m_opened;
        return fd;
    }
    void run()
    {
        for (int& fd : m_fds)
            fd = open();
        std::vector<pollfd> watched(m_fds.size());
        while (!m_stop) {
            for (size_t i = 0; i < m_fds.size(); ++i)
                watched[i] = {m_fds[i], POLLIN, 0};
            if (::poll(watched.data(), watched.size(), 50) < 0)
                continue;
            for (size_t i = 0; i < m_fds.size(); ++i) {
                if (m_fds[i] < 0) { // out of descriptors a moment ago
                    m_fds[i] = open();
                    continue;
                }
                if (watched[i].revents == 0)
                    continue;
                char byte;
                // Whatever the server says is ignored; an end or an error means the
                // connection is gone, and another takes its place.
                const ssize_t n = ::recv(m_fds[i], &byte, 1, MSG_DONTWAIT);
                if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
                    continue;
                ::close(m_fds[i]);
                m_fds[i] = open();
            }
        }
    }

    std::uint16_t m_port;
    std::vector<int> m_fds;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_opened = 0;
    std::thread m_thread;
};

} // namespace gwtest
