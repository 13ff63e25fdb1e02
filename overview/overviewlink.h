#pragma once

#include "enginelink/eventdata.h"
#include "enginelink/messagedispatcher.h"
#include "enginelink/upsdatamodel.h"
#include "overview/systemfacts.h"
#include "wire/receivebuffer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class CClientSocket;
class KeepAliveWatchdog;
class PortManagerClient;

namespace overview {

class ConnectGate;

// A quiet monitor link to one system's engine: it registers as a console, asks for the
// definitions, the status and the event table, and then lives on what the engine pushes.
// It never logs in, changes nothing and shows nothing: refusals and losses become its
// facts, and every loss is followed by a new try after a growing wait. It is built from
// the engine link's parts (the socket with its bounded send queue, the bounded receive
// buffer, the dispatcher, the keep-alive watchdog, the UPS data model and event data)
// and leaves the console's own link and shared state alone.
class OverviewLink : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int keepAlivePeriodMs = 15000;
        int keepAliveLimit = 4;
        int connectTimeoutMs = 20000;
        int sendStallMs = 15000;
        int firstRetryMs = 1000;
        int lastRetryMs = 60000;
        int portManagerRounds = 40;
        int portManagerPeriodMs = 250;
    };
    using Clock = std::function<QDateTime()>;

    OverviewLink(QString system, int port, ConnectGate& gate, Timing timing,
                 QObject* parent = nullptr);
    ~OverviewLink() override;

    // Asks the gate for a turn to connect; the link then keeps itself connected.
    void start();
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The port manager's settings file for systems without a port (the installation's
    // unless set).
    void setPortManagerSettingsFile(const QString& path) { m_portManagerSettings = path; }

    const QString& system() const { return m_system; }
    int port() const { return m_port; }
    const SystemFacts& facts() const { return m_facts; }
    int failures() const { return m_failures; }

signals:
    // The facts changed; many changes may come from one read.
    void changed();

private:
    void connectNow();
    void startSocket(int port);
    void onConnected(int error);
    void onPortManagerAnswer(bool found, int port);
    void onData(std::string_view bytes);
    void registerHandlers();
    // Takes the shown readings and the UPS condition from the data model.
    void refresh();
    // Closes the link, records why and plans the next try.
    void fail(LinkState state, const QString& detail);
    void closeLink(bool goodbye);
    int send(std::string_view message);

    QString m_system;
    int m_port;
    ConnectGate& m_gate;
    Timing m_timing;
    Clock m_clock = &QDateTime::currentDateTime;
    QString m_portManagerSettings;
    QPointer<CClientSocket> m_socket;
    std::unique_ptr<PortManagerClient> m_portManager;
    wire::ReceiveBuffer m_received;
    MessageDispatcher m_dispatcher;
    std::unique_ptr<KeepAliveWatchdog> m_watchdog;
    UpsDataModel m_ups;
    EventData m_events;
    SystemFacts m_facts;
    QTimer m_retry;
    int m_failures = 0;
    int m_engineLevel = 2;
    bool m_statusKnown = false;
    bool m_inGate = false;
};

} // namespace overview
