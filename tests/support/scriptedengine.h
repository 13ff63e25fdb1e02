#pragma once

#include "wire/receivebuffer.h"
#include "wire/wiremessage.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace gwtest {

// An engine (or any peer of the wire protocol) whose answers the test scripts. It
// accepts connections on 127.0.0.1, keeps every message it receives and answers on the
// connection that came last.
class ScriptedEngine : public QTcpServer {
public:
    ScriptedEngine()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                peer = s;
                connect(s, &QTcpSocket::disconnected, this, [this] { ++closed; });
                if (!reading) {
                    // Qt stops taking bytes from the system once this much waits.
                    s->setReadBufferSize(1);
                    continue;
                }
                auto buffer = std::make_shared<wire::ReceiveBuffer>();
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    buffer->append(wire::view(s->readAll()));
                    std::string_view text;
                    while (buffer->takeMessage(&text)) {
                        const QByteArray message(text.data(), qsizetype(text.size()));
                        messages << message;
                        if (onMessage)
                            onMessage(message);
                    }
                });
            }
        });
    }
    void send(const QByteArray& message)
    {
        if (peer) {
            peer->write(wire::frame(wire::view(message)));
            peer->flush();
        }
    }
    QList<int> codes() const
    {
        QList<int> result;
        for (const QByteArray& m : messages)
            result << wire::decode(wire::view(m)).code;
        return result;
    }
    int count(int code) const { return int(codes().count(code)); }

    std::function<void(const QByteArray&)> onMessage;
    QList<QByteArray> messages;
    QTcpSocket* peer = nullptr;
    int connections = 0;
    int closed = 0;
    bool reading = true; // false: connections from now on take nothing they are sent
};

} // namespace gwtest
