#include "enginelink/clientsocket.h"

#include "enginelink/engineio.h"
#include "wire/wiremessage.h"
#include "platform/net/socketerror.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

using namespace platform;

namespace {
CClientSocket* g_current = nullptr;
}

CClientSocket::CClientSocket(int connectTimeoutMs, int sendStallMs, QObject* parent)
    : QObject(parent), m_connectTimeoutMs(connectTimeoutMs), m_sendStallMs(sendStallMs)
{}

CClientSocket::~CClientSocket()
{
    if (m_connectLoop)
        m_connectLoop->quit();
    if (g_current == this)
        g_current = nullptr;
}

CClientSocket* CClientSocket::current()
{
    return g_current;
}

void CClientSocket::setCurrent(CClientSocket* socket)
{
    g_current = socket;
}

bool CClientSocket::fail(int socketError)
{
    m_error = socketError;
    setLastSocketError(socketError);
    return false;
}

bool CClientSocket::create()
{
    if (!m_socket.create())
        return fail(m_socket.error());
    m_socket.selectEvents(SocketAllEvents,
                          [this](SocketEvent event, int error) { onEvent(event, error); });
    return true;
}

void CClientSocket::onEvent(SocketEvent event, int error)
{
    if (event == SocketRead) {
        onDataAvailable();
    } else if (event == SocketConnect) {
        m_connectResult = error;
        if (m_connectLoop)
            m_connectLoop->quit();
    }
}

void CClientSocket::onDataAvailable()
{
    enginelink::dispatchSocketData(*this);
}

bool CClientSocket::connectTo(const QString& host, quint16 port)
{
    quint32 address = 0;
    if (!resolveHostAddress(host, &address))
        return fail(sockerr::InvalidArgument);
    if (!m_socket.isOpen() && !create())
        return false;
    m_connectResult = -1;
    if (m_socket.connectTo(address, port))
        return true;
    if (m_socket.error() == sockerr::IsConnected)
        return true;
    if (m_socket.error() != sockerr::WouldBlock)
        return fail(m_socket.error());

    // Handlers dispatched meanwhile may destroy this socket.
    QPointer<CClientSocket> self(this);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(m_connectTimeoutMs);
    m_connectLoop = &loop;
    if (m_connectResult == -1)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return false;
    m_connectLoop = nullptr;
    if (m_connectResult == -1) {
        m_socket.close();
        return fail(sockerr::TimedOut);
    }
    return m_connectResult == 0 || fail(m_connectResult);
}

int CClientSocket::send(std::string_view message)
{
    const QByteArray framed = wire::frame(message);
    int sent = 0;
    int result = -1;
    if (!m_socket.isOpen()) {
        fail(sockerr::NotSocket);
    } else {
        QDeadlineTimer stall(m_sendStallMs);
        while (sent < framed.size()) {
            const int n = m_socket.send(framed.constData() + sent, int(framed.size()) - sent);
            if (n > 0) {
                sent += n;
                stall.setRemainingTime(m_sendStallMs);
                continue;
            }
            if (m_socket.error() != sockerr::WouldBlock) {
                fail(m_socket.error());
                break;
            }
            // A message must leave whole: nothing may run and send in between.
            const SocketWaitResult waited =
                m_socket.waitForEvent(SocketWrite, int(stall.remainingTime()));
            if (waited.event == SocketClose) {
                fail(waited.error ? waited.error : sockerr::ConnectionReset);
                break;
            }
            if (waited.timedOut() && stall.hasExpired()) {
                fail(sockerr::TimedOut);
                break;
            }
        }
        if (sent == framed.size())
            result = sent;
    }
    enginelink::noteSendResult(result);
    return result;
}

int CClientSocket::receive(char* buffer, int length)
{
    const int n = m_socket.receive(buffer, length);
    if (n < 0) {
        if (m_socket.error() == sockerr::WouldBlock)
            return 0;
        fail(m_socket.error());
    }
    return n;
}
