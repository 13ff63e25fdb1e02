#pragma once

#include "standins/netlogsvc/nalstore.h"
#include "wire/receivebuffer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <string_view>

class QTcpServer;
class QTcpSocket;

namespace netlogsvc {

// The network alert log server stand-in. Consoles ask it for the alerts of a date
// range (150) and take the answer block by block (155); engines hand it their alerts
// (160), which it keeps in a CNalStore.
class CNalServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 53335;
    // No request of the conversation comes near this; a longer one closes the connection.
    static constexpr size_t kMaxRequest = 4096;
    // Answers a client may leave unread before it is dropped.
    static constexpr qint64 kMaxUnsent = 256 * 1024;
    // Alerts one answer holds at most.
    static constexpr qsizetype kMaxAnswer = 1000000;

    // How a console's hello is answered (test aid).
    enum class Answer { Accept, Old, Kind, Refuse, Silent, Split };

    struct Settings {
        quint16 port = kDefaultPort;
        QHostAddress address = QHostAddress::LocalHost;
        int blockBytes = 1000;
        QString dataDirectory;
        Answer answer = Answer::Accept;
        int idleMs = 60000;
        int splitDelayMs = 100;
        bool verbose = false;
    };

    // Reads a settings file; the data directory defaults to defaultDataDirectory.
    static Settings readSettings(const QString& path, const QString& defaultDataDirectory);

    explicit CNalServer(Settings settings, QObject* parent = nullptr);
    ~CNalServer() override;
    bool listen();
    quint16 serverPort() const;
    const Settings& settings() const { return m_settings; }

    // The record blocks of an answer: whole "151,…||" messages, each block at most
    // blockBytes long (a longer record goes alone).
    static QList<QByteArray> blocks(const QList<NalAlert>& alerts, int fieldMask, int blockBytes);

private:
    struct Client;
    void accept();
    void readFrom(Client* client);
    void handle(Client* client, std::string_view message);
    void hello(Client* client, std::string_view rest);
    void query(Client* client, std::string_view rest);
    void sendMore(Client* client);
    void storeAlert(Client* client, std::string_view rest);
    void write(Client* client, const QByteArray& bytes);
    void drop(Client* client, const QString& why);
    void log(Client* client, const QString& line) const;

    Settings m_settings;
    CNalStore m_store;
    QTcpServer* m_server;
    int m_nextId = 1;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

// One line of the stand-in's log on standard error.
void nalLog(const QString& line);

} // namespace netlogsvc
