/*
 * Serves one local console over two shared memory blocks: the console writes requests into the
 * server block and reads replies from the client block. create takes a named lock first and only
 * then makes both blocks. serve is called repeatedly to hand requests to the engine session, queue
 * its replies and a periodic 190, and write as much as fits. When the console stops taking replies
 * or says goodbye, forgetConsole drops all state and starts a fresh session.
 */
#include "standins/engine/sharedmemoryconsole.h"

#include "wire/sharedblocktext.h"

namespace gwserver {

std::unique_ptr<CSharedMemoryConsole>
CSharedMemoryConsole::create(CEngineCore& core, size_t blockSize, Log log, int* error)
{
    auto lock = platform::SharedNameLock::take(QLatin1String(kLockName), error);
    if (!lock)
        return nullptr;
    // Holding the lock, blocks of these names are a killed engine's: they are replaced.
    auto server = platform::SharedBlock::create(QLatin1String(wire::sharedblock::kServerBlock),
                                                blockSize, error);
    if (!server)
        return nullptr;
    auto client = platform::SharedBlock::create(QLatin1String(wire::sharedblock::kClientBlock),
                                                blockSize, error);
    // Removes the name of the block already made, so a failed start does not leave one of the two
    // names behind.
    if (!client) {
        server->removeName();
        return nullptr;
    }
    return std::unique_ptr<CSharedMemoryConsole>(new CSharedMemoryConsole(
        core, std::move(lock), std::move(server), std::move(client), std::move(log)));
}

CSharedMemoryConsole::CSharedMemoryConsole(CEngineCore& core,
                                           std::unique_ptr<platform::SharedNameLock> lock,
                                           std::unique_ptr<platform::SharedBlock> server,
                                           std::unique_ptr<platform::SharedBlock> client, Log log)
    : m_core(core), m_lock(std::move(lock)), m_server(std::move(server)),
      m_client(std::move(client)), m_log(std::move(log)),
      m_session(std::make_unique<CEngineSession>(core))
{}

CSharedMemoryConsole::~CSharedMemoryConsole() = default;

void CSharedMemoryConsole::serve()
{
    std::string text;
    {
        const platform::SharedBlock::Lock lock(*m_server);
        // The text is taken under the block's lock, which is released before the session handles
        // anything.
        text = wire::sharedblock::take(m_server->data(), m_server->size());
    }
    m_received.append(text);
    std::string_view message;
    while (m_received.takeMessage(&message)) {
        const QByteArray request(message.data(), qsizetype(message.size()));
        m_log(QStringLiteral("local <- %1").arg(QString::fromLatin1(request.left(300))));
        for (const QByteArray& reply : m_session->handle(request))
            queue(reply);
        if (m_session->closeRequested()) {
            forgetConsole("said goodbye");
            // Stops at once, because the rest of this read belongs to the console just forgotten.
            break;
        }
    }
    // The sign of life goes only to a registered console with nothing waiting, and only when
    // nothing was ever written or kSignOfLifeMs has passed since the last write.
    if (m_session->registered() && m_waiting.empty() &&
        (!m_sinceWritten.isValid() || m_sinceWritten.hasExpired(kSignOfLifeMs)))
        queue("190");
    writeWaiting();
}

void CSharedMemoryConsole::deliver(const QByteArray& message)
{
    if (m_session->registered())
        queue(message);
}

void CSharedMemoryConsole::queue(const QByteArray& message)
{
    m_waiting.push_back(message);
    // Counts each message together with its terminator, the same amount writeWaiting subtracts
    // when it writes one.
    m_queuedBytes += size_t(message.size()) + wire::kTerminator.size();
    if (m_queuedBytes > kMaxQueued)
        forgetConsole("does not take what it asks for");
}

void CSharedMemoryConsole::writeWaiting()
{
    if (m_waiting.empty())
        return;
    const platform::SharedBlock::Lock lock(*m_client);
    while (!m_waiting.empty()) {
        const QByteArray& message = m_waiting.front();
        // A message that does not fit stays at the front for a later call, so replies keep their
        // order.
        if (wire::sharedblock::append(m_client->data(), m_client->size(), wire::view(message)) < 0)
            break;
        m_queuedBytes -= size_t(message.size()) + wire::kTerminator.size();
        m_waiting.pop_front();
        m_sinceWritten.start();
    }
}

// The next registration through the blocks starts a new conversation.
void CSharedMemoryConsole::forgetConsole(const char* why)
{
    m_log(QStringLiteral("local console gone: %1").arg(QLatin1String(why)));
    m_waiting.clear();
    m_queuedBytes = 0;
    m_received.clear();
    m_session = std::make_unique<CEngineSession>(m_core);
}

void CSharedMemoryConsole::sayGoodbye()
{
    writeWaiting();
    {
        const platform::SharedBlock::Lock lock(*m_client);
        wire::sharedblock::append(m_client->data(), m_client->size(), "103");
    }
    m_server->removeName();
    m_client->removeName();
}

} // namespace gwserver
