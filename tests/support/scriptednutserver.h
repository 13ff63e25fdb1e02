#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace gwtest {

// Answers each request line of each connection with what the current script says.
class ScriptedNutServer {
public:
    using Script = std::function<void(QTcpSocket& peer, const QByteArray& request)>;

    ScriptedNutServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
                    while (peer->canReadLine()) {
                        const QByteArray line = peer->readLine().trimmed();
                        requests << line;
                        // script is called for every line, so it must be set before a client
                        // sends; assigning a new one changes the answers from the next line on.
                        script(*peer, line);
                    }
                });
                QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    Script script;
    int connections = 0;
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
};

} // namespace gwtest
