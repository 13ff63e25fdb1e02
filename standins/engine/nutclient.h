#pragma once

#include "standins/engine/nutprotocol.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslSocket>
#include <QString>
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
// about once per poll period (LIST VAR, a quarter of the period early or late at random), and
// the few variables that change and that consoles show (the status first) once per watch
// period (each wait up to a quarter shorter at random), asked for together on the one
// connection (GET VAR, one after the other without waiting), so a change reaches the engine
// within a watch period while the server answers a handful of short requests rather than the
// whole list. It learns the UPS's instant commands
// and writable variables when it connects (LIST CMD, LIST RW), sends commands and new values
// with the configured credentials (USERNAME, PASSWORD, INSTCMD, SET VAR, GET VAR), and says
// LOGOUT when it ends.
//
// Before anything else it may ask for TLS (STARTTLS): "required" refuses a server that offers
// none or whose certificate does not verify against the trusted authorities (the CA file, or
// the system's), "preferred" encrypts whenever the server offers it and only logs a
// certificate that does not verify (a server that strips STARTTLS defeats it anyway: it keeps
// readers off the wire, not impostors), "off" never asks. Credentials follow the handshake.
//
// A lost server, one that answers ERR to the reading, one that stays silent, one that sends a
// line longer than 8 KiB, or a TLS session that breaks counts as out of reach; the client
// connects again by itself, waiting twice as long after each failure up to a limit. Every
// request waits for its answer asynchronously, so a stalled server never holds up the caller.
class CNutClient : public QObject {
    Q_OBJECT

public:
    using Variables = QMap<QByteArray, QByteArray>;
    enum class Tls { Off, Preferred, Required };
    // "required", "preferred" or "off" (any case); nothing for another word.
    static std::optional<Tls> tlsFrom(const QString& word);
    struct Options {
        CNutAddress address;
        QByteArray user;
        QByteArray password;
        Tls tls = Tls::Preferred;
        QString caFile; // PEM authorities to trust instead of the system's
        int pollMs = 2000;
        int watchMs = 200; // 0, or not below pollMs: no watching between readings
        QList<QByteArray> watched = {"ups.status",    "battery.charge", "battery.runtime",
                                     "input.voltage", "output.voltage", "ups.load"};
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
    bool encrypted() const { return m_socket.isEncrypted(); }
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
    void onStartTlsAnswer(const QByteArray& answer);
    void onEncrypted();
    void begin();
    void listAbilities();
    void onReadable();
    void handleLine(const QByteArray& line);
    void send(Request request);
    void enqueue(Request request);
    void poll();
    void watch();
    void takeWatched(const Variables& round);
    void fail(const QString& reason);
    void unreachable(const QString& reason);
    void logAnswer(const QByteArray& what, const QByteArray& error);
    QByteArray upsWord() const { return nut::quoted(m_options.address.ups); }

    Options m_options;
    std::function<void(const QString&)> m_log;
    std::function<void(const Variables&)> m_onReadings;
    std::function<void(const QString&)> m_onUnreachable;
    QSslSocket m_socket;
    QTimer m_pollTimer;
    QTimer m_watchTimer;
    QTimer m_replyTimer;
    QTimer m_retryTimer;
    nut::CLineCutter m_cutter;
    QList<Request> m_waiting;
    QSet<QByteArray> m_commands;
    QSet<QByteArray> m_writable;
    Variables m_last;          // the last reading, with what watching learned since
    QList<QByteArray> m_names; // the variables of the last reading
    QString m_lastReason;
    QString m_certificateProblems; // why the last handshake's certificate did not verify
    int m_retryMs = 0;
    bool m_ready = false; // connected, and encrypted when it is to be
    bool m_reachable = false;
    bool m_reading = false;
    bool m_watching = false;
};

} // namespace gwserver
