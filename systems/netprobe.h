#pragma once

#include "enginelink/portmanagerclient.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A host whose port manager named a port for the service asked about.
struct FoundServer {
    QString name;    // by reverse look-up; empty when there is none
    QString address; // dotted
    int service = 0;
    int port = 0;
    bool chosen = false;
};

// Finds the port managers of a subnet and asks each for the port of one service.
//
// The connects to the port manager port start in host order and stay in flight
// together, each for at most `connectWaitMs`: a host on a slow link is found as well as
// one on loopback, and a subnet where nobody answers costs that wait once. Then the
// hosts that accepted are asked, up to kMaxConversations at a time, so port managers
// that never answer cost their wait together rather than one after another; results
// still come in host order. Everything runs on the calling thread, which goes on
// serving its events; cancel() ends the scan at once, leaving what was found so far.
class CNetProbe {
public:
    static constexpr int kMaxHosts = 254;
    static constexpr int kMaxConversations = 16;

    struct Settings {
        int connectWaitMs = 200;
        int nameLookupMs = 2000;
        PortManagerClient::ReplyWait reply;
        // The port manager port; 0 takes the one of this installation's settings.
        quint16 managerPort = 0;
    };

    explicit CNetProbe(Settings settings);
    CNetProbe() : CNetProbe(Settings()) {}
    ~CNetProbe();

    // Called once per host, in host order, as the scan passes it.
    void setProgress(std::function<void()> step) { m_step = std::move(step); }
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // The IPv4 address of a dotted text or a name. Names are looked up while the thread
    // goes on serving its events, up to 3 times of at most nameLookupMs each; cancel()
    // ends the wait.
    std::optional<quint32> addressOf(const QString& text);
    // The name of a dotted address by reverse look-up, empty when it has none; the wait
    // is served as addressOf's.
    QString nameOf(const QString& address);

    // Scans the hosts of address's subnet under mask (254 at most; never the subnet's
    // first and last address). The address may be a name (addressOf).
    // Returns whether anything was found.
    bool Scan(const QString& address, const QString& mask, int service,
              QList<FoundServer>& results);

private:
    class Conversations;

    // The hosts (numbers 1..count) whose port manager port accepted a connection.
    QList<int> acceptingHosts(quint32 base, int count, quint16 port);
    // Serves events until done() holds, the wait ends or the scan is cancelled.
    void serveUntil(const std::function<bool()>& done, int milliseconds);

    Settings m_settings;
    std::function<void()> m_step;
    bool m_cancelled = false;
};
