#pragma once

#include "standins/netlogsvc/nalratelimit.h"
#include "standins/netlogsvc/nalstore.h"
#include "wire/receivebuffer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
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
    // Bytes of the store one pass of the event loop reads for an answer, so that a
    // query for what is rare keeps no other client waiting.
    static constexpr qint64 kStoreBytesPerPass = 256 * 1024;
    // Blocks a console may ask for ahead (155 before the block it asked for came).
    static constexpr int kMaxBlocksAhead = 16;

    // How a console's hello is answered (test aid).
    enum class Answer { Accept, Old, Kind, Refuse, Silent, Split };

    struct Settings {
        quint16 port = kDefaultPort;
        QHostAddress address = QHostAddress::LocalHost;
        int blockBytes = 1000;
        QString dataDirectory;
        Answer answer = Answer::Accept;
        NalRetention retention;
        int maxAlertsPerSecond = 20; // of each peer; 0: no limit
        int idleMs = 60000;
        int splitDelayMs = 100;
        int reportMs = 60000; // how often alerts over the rate are counted in the log
        int pruneMs = 3600000;
        bool verbose = false;
    };

    // Reads a settings file; the data directory defaults to defaultDataDirectory.
    static Settings readSettings(const QString& path, const QString& defaultDataDirectory);

    explicit CNalServer(Settings settings, QObject* parent = nullptr);
    ~CNalServer() override;
    bool listen();
    quint16 serverPort() const;
    const Settings& settings() const { return m_settings; }

private:
    struct Client;
    void accept();
    void readFrom(Client* client);
    void handle(Client* client, std::string_view message);
    void hello(Client* client, std::string_view rest);
    void query(Client* client, std::string_view rest);
    void sendMore(Client* client);
    void sendBlocks(int clientId);
    void storeAlert(Client* client, std::string_view rest);
    void write(Client* client, const QByteArray& bytes);
    void drop(Client* client, const QString& why);
    void remove(Client* client);
    void reportDropped();
    void log(Client* client, const QString& line) const;

    Settings m_settings;
    CNalStore m_store;
    CNalRateLimit m_rate;
    QElapsedTimer m_clock;
    QTimer m_report;
    QTimer m_prune;
    QTcpServer* m_server;
    int m_nextId = 1;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

// One line of the stand-in's log on standard error.
void nalLog(const QString& line);

} // namespace netlogsvc
