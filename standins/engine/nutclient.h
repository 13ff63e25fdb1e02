#pragma once

#include "standins/engine/nutprotocol.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>

namespace gwserver {

// Where a UPS is served: "upsname@host[:port]" (port 3493 when left out).
struct CNutAddress {
    QByteArray ups;
    QString host;
    quint16 port = 3493;

    static std::optional<CNutAddress> parse(const QString& text);
    QString text() const;
};

// A client of a UPS server's line protocol over TCP. It reads every variable of one UPS
// about once per poll period (LIST VAR, a quarter of the period early or late at random), learns
// the UPS's instant commands and writable variables when it connects (LIST CMD, LIST RW), sends
// commands and new values with the configured credentials (USERNAME, PASSWORD, INSTCMD, SET VAR,
// GET VAR), and says LOGOUT when it ends. A lost server, one that answers ERR to the reading, one
// that stays silent, or one that sends a line longer than 8 KiB counts as out of reach; the client
// connects again by itself, waiting twice as long after each failure up to a limit.
class CNutClient : public QObject {
    Q_OBJECT

public:
    using Variables = QMap<QByteArray, QByteArray>;
    struct Options {
        CNutAddress address;
        QByteArray user;
        QByteArray password;
        int pollMs = 2000;
        int retryMinMs = 1000;
        int retryMaxMs = 30000;
        int replyTimeoutMs = 5000;
    };

    CNutClient(Options options, std::function<void(const QString&)> log);
    ~CNutClient() override;

    void start();
    // Called with every complete reading, and with the reason when the UPS went out of reach.
    void onReadings(std::function<void(const Variables&)> handler)
    {
        m_onReadings = std::move(handler);
    }
    void onUnreachable(std::function<void(const QString&)> handler)
    {
        m_onUnreachable = std::move(handler);
    }

    bool reachable() const { return m_reachable; }
    const QSet<QByteArray>& commands() const { return m_commands; }
    const QSet<QByteArray>& writable() const { return m_writable; }
    // Sends an instant command, or a new value followed by a read-back; the server's
    // answers go to the log, and the answer to the command or the new value to answered
    // ("OK ...", "ERR ...", or why it was not sent: "not connected", "connection lost").
    using Answer = std::function<void(const QByteArray& answer)>;
    void instantCommand(const QByteArray& name, Answer answered = {});
    void setVariable(const QByteArray& name, const QByteArray& value, Answer answered = {});

private:
    using Rows = QList<QList<QByteArray>>;
    using Done = std::function<void(const QByteArray& error, const Rows& rows)>;
    struct Request {
        Request(QByteArray l, QByteArray kind, Done d)
            : line(std::move(l)), list(std::move(kind)), done(std::move(d))
        {}
        QByteArray line;
        QByteArray list; // "VAR", "CMD", "RW": a list answer; empty: one line
        Done done;
        bool begun = false;
        Rows rows;
    };

    void connectToServer();
    void onConnected();
    void listAbilities();
    void onReadable();
    void handleLine(const QByteArray& line);
    void send(Request request);
    void poll();
    void fail(const QString& reason);
    void unreachable(const QString& reason);
    void logAnswer(const QByteArray& what, const QByteArray& error);
    QByteArray upsWord() const { return nut::quoted(m_options.address.ups); }

    Options m_options;
    std::function<void(const QString&)> m_log;
    std::function<void(const Variables&)> m_onReadings;
    std::function<void(const QString&)> m_onUnreachable;
    QTcpSocket m_socket;
    QTimer m_pollTimer;
    QTimer m_replyTimer;
    QTimer m_retryTimer;
    nut::CLineCutter m_cutter;
    QList<Request> m_waiting;
    QSet<QByteArray> m_commands;
    QSet<QByteArray> m_writable;
    QList<QByteArray> m_names; // the variables of the last reading
    QString m_lastReason;
    int m_retryMs = 0;
    bool m_reachable = false;
    bool m_reading = false;
};

} // namespace gwserver
