#include "enginelink/phclientsocket.h"

#include "enginelink/portmanagerclient.h"
#include "wire/wiremessage.h"

#include <string_view>

CPHClientSocket::CPHClientSocket(PortManagerClient& client, QObject* parent)
    : BlockingSocket(parent), m_client(client)
{}

void CPHClientSocket::onReceive(int /*error*/)
{
    char chunk[kMaxReceive];
    const int n = receive(chunk, int(sizeof chunk));
    if (n <= 0)
        return;
    m_partial.append(chunk, n);
    // Replies are handled as their "||" arrives; a reply split over two reads is
    // one reply, not two broken ones.
    qsizetype from = 0;
    for (;;) {
        const qsizetype bar = m_partial.indexOf(wire::kTerminator.data(), from);
        if (bar < 0)
            break;
        const std::string_view message(m_partial.constData() + from, size_t(bar - from));
        from = bar + qsizetype(wire::kTerminator.size());
        if (!message.empty())
            m_client.handleReply(message);
    }
    m_partial.remove(0, from);
    if (m_partial.size() > kMaxReceive)
        m_partial.clear(); // no reply of the port manager is that long
}

void CPHClientSocket::onClose(int /*error*/)
{
    m_client.connectionClosed();
}
