#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string_view>

class QTcpServer;
class QTcpSocket;

// The port manager stand-in: tells clients on which port each service of this host
// listens. Settings come from a settings text file; test aids there change how the
// registration is answered.
class PortDeskServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 53333;
    // No request of the protocol is anywhere near this long.
    static constexpr size_t kMaxMessage = 4096;
    // Replies a client may leave unread before it is dropped: one that keeps asking
    // and never reads must not grow the stand-in's memory.
    static constexpr qint64 kMaxUnsent = 256 * 1024;
    // A client silent this long is closed: idle connections must not pile up.
    static constexpr int kDefaultIdleMs = 60000;

    enum class Registration { Accept, Refuse, Reject, Old, Silent };

    struct Settings {
        quint16 port = kDefaultPort;
        QHostAddress address = QHostAddress::Any;
        Registration registration = Registration::Accept;
        int answerService = -1; // >= 0: every port answer names this service
        bool together = false;  // registration answer and a 174 in one write
        bool splitReplies = false;
        int splitDelayMs = 100;
        int idleMs = kDefaultIdleMs;
        QHash<int, int> services;
    };

    static Settings readSettings(const QString& path);

    explicit PortDeskServer(Settings settings, QObject* parent = nullptr);
    ~PortDeskServer() override;
    bool listen();
    quint16 serverPort() const;

private:
    struct Client;
    void accept();
    void readFrom(Client* client);
    void handle(Client* client, std::string_view message);
    void reply(Client* client, const QByteArray& text);
    void drop(Client* client, const QString& why);

    Settings m_settings;
    QTcpServer* m_server;
    int m_nextId = 1;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

// One line of the stand-in's log on standard error.
void portdeskLog(const QString& line);
