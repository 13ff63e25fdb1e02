/*
 * NalClient runs one conversation at a time over a CNalClientSocket: query opens and registers,
 * sends the 150 query and waits in a NestedWait while received blocks pass through
 * NalConversation, then close sends 103 when registered. The socket forwards every receive to
 * received(), which ends the wait, restarts its quiet timeout or leaves it running;
 * connectionClosed and abort end it too. m_wait points at a wait only while that wait runs, so
 * endWait called at other times just records the signal.
 */
#include "alertlog/nalclient.h"

#include "platform/system/systeminfo.h"
#include "shell/nestedwait.h"

#include <string>

bool CNalClientSocket::receiveOnce()
{
    char buffer[kMaxReceive];
    // A result of 0 or less reports nothing and returns false, which ends the reading loop in
    // onClose.
    const int n = NotifySocket::receive(buffer, kMaxReceive);
    if (n > 0)
        m_client.received(std::string_view(buffer, size_t(n)));
    return n > 0;
}

void CNalClientSocket::onReceive(int /*error*/)
{
    receiveOnce();
}

void CNalClientSocket::onClose(int /*error*/)
{
    // What the server sent before it closed still counts, a receive at a time.
    for (int reads = 0; reads < kReadsAtClose && isOpen() && receiveOnce(); ++reads) {
    }
    m_client.connectionClosed();
}

NalClient::NalClient(Options options, QObject* parent)
    : QObject(parent), m_options(options),
      m_conversation([this](std::string_view message) { send(message); })
{}

NalClient::~NalClient()
{
    abort();
    close();
}

bool NalClient::query(const QString& host, quint16 port, const QString& queryText,
                      NalConversation::RecordCallback recordCallback)
{
    // The waits run nested event loops, so a second query started from within one is refused.
    if (m_running)
        return false;
    m_running = true;
    m_aborted = false;
    const bool opened = open(host, port);
    if (opened && !m_aborted) {
        // The end count is cleared before the query, so afterwards it holds only this query's 154
        // value.
        m_conversation.setEndCount(0);
        m_conversation.setRecordCallback(std::move(recordCallback));
        send(std::string("150,") + queryText.toLatin1().constData());
        wait();
        m_conversation.setRecordCallback({});
    }
    close();
    m_running = false;
    return opened;
}

void NalClient::abort()
{
    m_aborted = true;
    endWait(false);
}

// An empty host means this computer; a port of 0 or a failed connection falls back to a
// port-manager lookup, and abort is checked between steps. Without acceptance after the hello, the
// socket is dropped and open fails.
bool NalClient::open(const QString& host, quint16 port)
{
    m_conversation.reset();
    const QString target = host.isEmpty() ? platform::computerName() : host;
    bool connected = port != 0 && connectSocket(target, port);
    if (!connected && !m_aborted) {
        const quint16 found = lookUpPort(target);
        connected = found != 0 && !m_aborted && connectSocket(target, found);
    }
    if (!connected) {
        m_socket.reset();
        return false;
    }
    send("100,11,0,-1," + platform::computerName().toStdString());
    wait();
    if (!m_conversation.registered())
        m_socket.reset();
    return m_conversation.registered();
}

bool NalClient::connectSocket(const QString& host, quint16 port)
{
    m_socket = std::make_unique<CNalClientSocket>(*this);
    return m_socket->create() && m_socket->connectTo(host, port);
}

quint16 NalClient::lookUpPort(const QString& host)
{
    PortManagerClient portManager(m_options.portManagerWait);
    NestedWait wait;
    quint16 found = 0;
    connect(&portManager, &PortManagerClient::finished, this, [&](bool ok, int port) {
        found = ok ? quint16(port) : 0;
        wait.finish();
    });
    portManager.lookUp(host, m_options.portManagerPort, PortManagerClient::kAlertLogService);
    // When already aborted no wait runs, and found keeps whatever the callback set, 0 if it has
    // not been called.
    if (!m_aborted) {
        m_wait = &wait;
        wait.run(-1);
        m_wait = nullptr;
    }
    return found;
}

bool NalClient::wait()
{
    if (!m_socket || m_aborted)
        return false;
    NestedWait wait;
    m_wait = &wait;
    m_signalled = false;
    wait.run(m_options.quietMs);
    m_wait = nullptr;
    return m_signalled;
}

void NalClient::endWait(bool signalled)
{
    // The signal sticks until the next wait() clears it, so a later unsignalled end does not undo
    // it.
    m_signalled = m_signalled || signalled;
    if (m_wait)
        m_wait->finish();
}

void NalClient::received(std::string_view bytes)
{
    const NalConversation::BlockOutcome outcome = m_conversation.receive(bytes);
    if (outcome.messages == 0)
        return;
    emit blockHandled();
    if (outcome.signalled)
        endWait(true);
    else if (outcome.budgetRestored && m_wait)
        m_wait->restartTimeout(m_options.quietMs);
}

void NalClient::connectionClosed()
{
    // Nothing more can come; the receive before the close has been handled.
    endWait(false);
}

void NalClient::close()
{
    if (m_socket && m_conversation.registered())
        send("103");
    m_conversation.setRegistered(false);
    m_socket.reset();
}

void NalClient::send(std::string_view message)
{
    if (!m_socket)
        return;
    // Every message ends in "||", the terminator the receiving side splits messages on.
    const std::string framed = std::string(message) + "||";
    m_socket->send(framed.data(), int(framed.size()));
}
