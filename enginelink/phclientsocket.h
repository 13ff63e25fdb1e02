#pragma once

#include "enginelink/blockingsocket.h"

#include <QByteArray>

class PortManagerClient;

// The socket of one port manager conversation: hands each reply to its client.
class CPHClientSocket : public BlockingSocket {
    Q_OBJECT
public:
    static constexpr int kMaxReceive = 1024;

    explicit CPHClientSocket(PortManagerClient& client, QObject* parent = nullptr);

protected:
    void onReceive(int error) override;
    void onClose(int error) override;

private:
    PortManagerClient& m_client;
    QByteArray m_partial; // text of a reply whose "||" has not arrived yet
};
