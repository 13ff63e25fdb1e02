#pragma once

#include "platform/shm/sharedblock.h"
#include "platform/shm/sharednamelock.h"
#include "standins/engine/enginesession.h"
#include "wire/receivebuffer.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <deque>
#include <functional>
#include <memory>

namespace gwserver {

// The one console of this computer that talks to the engine through the shared blocks
// instead of a socket: requests are taken from the server block, answers and
// broadcasts appended to the client block, whole messages only, behind what the console
// has not taken yet. What does not fit waits in order; a console that lets more than
// kMaxQueued bytes pile up counts as gone, as a TCP console that stops reading does.
// A registered console hears from the engine at least once a second (a keep-alive answer
// 190 when nothing else was written), so its silence means the engine is gone or stuck.
class CSharedMemoryConsole {
public:
    static constexpr size_t kMaxQueued = 4 * 1024 * 1024;
    static constexpr qint64 kSignOfLifeMs = 1000;

    using Log = std::function<void(const QString&)>;

    // The lock of the blocks' names: one engine of the machine serves them, whatever the
    // session (the blocks' names are the machine's).
    static constexpr const char* kLockName = "GridwardenMaxEngine";

    // Takes the lock, then creates both blocks (replacing blocks a killed engine left);
    // nothing, with the error number, when that fails: EWOULDBLOCK (or EACCES) when
    // another engine serves them.
    static std::unique_ptr<CSharedMemoryConsole> create(CEngineCore& core, size_t blockSize,
                                                        Log log, int* error);
    ~CSharedMemoryConsole();

    // Takes the console's requests and answers them, then writes what waits.
    void serve();
    // A message for every registered console.
    void deliver(const QByteArray& message);
    // The engine stops: the goodbye goes in, and the names are removed when they are still
    // this engine's (the console keeps its mappings). The lock goes with the object.
    void sayGoodbye();

    // Whether this console's conversation is the session given.
    bool hasSession(const void* session) const { return session && m_session.get() == session; }
    bool hasSessionId(quint64 id) const { return m_session && m_session->id() == id; }

private:
    CSharedMemoryConsole(CEngineCore& core, std::unique_ptr<platform::SharedNameLock> lock,
                         std::unique_ptr<platform::SharedBlock> server,
                         std::unique_ptr<platform::SharedBlock> client, Log log);
    void queue(const QByteArray& message);
    void writeWaiting();
    void forgetConsole(const char* why);

    CEngineCore& m_core;
    std::unique_ptr<platform::SharedNameLock> m_lock; // goes last
    std::unique_ptr<platform::SharedBlock> m_server;
    std::unique_ptr<platform::SharedBlock> m_client;
    Log m_log;
    std::unique_ptr<CEngineSession> m_session;
    wire::ReceiveBuffer m_received{64 * 1024};
    std::deque<QByteArray> m_waiting;
    size_t m_queuedBytes = 0;
    QElapsedTimer m_sinceWritten; // since a message last went into the client block
};

} // namespace gwserver
