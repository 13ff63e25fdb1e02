#pragma once

#include <QString>

namespace platform {

// A mutex shared by all processes of the session under one name. The owner holds it
// until release() or its end; a crashed owner releases it, as an abandoned mutex
// is handed to the next waiter.
class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits at most timeoutMs for ownership; true when this object owns it.
    bool wait(int timeoutMs);
    void release();
    bool owned() const { return m_owned; }

private:
    int m_fd = -1;
    bool m_owned = false;
};

} // namespace platform
