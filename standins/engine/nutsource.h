#pragma once

#include "standins/engine/nutclient.h"
#include "standins/engine/nutmapping.h"
#include "standins/engine/upssource.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace gwserver {

// A real UPS served by a UPS server: its last reading is the engine's UPS, the engine's
// commands that act on the UPS become instant commands and new values, and what does not
// map is logged once.
class CNutSource : public CUpsSource {
public:
    // UPSes one engine serves at most; a server that names more gets the first ones.
    static constexpr int kMaxUpses = 256;

    CNutSource(const CNutClient::Options& options, std::function<void(const QString&)> log);

    // "[UPS] Source=nut" with "Nut=upsname@host[:port]" (several separated by ",", or
    // "*@host[:port]" for every UPS of that server), "NutUser", "NutPassword", "NutPoll"
    // (seconds), "NutFastPollMs", "NutTls" and "NutCaFile", or an address given on the command line
    // (which wins): the client's options, one per UPS ("*" as the UPS name for every UPS of a
    // server: see listUps); nothing when the source is the simulation, and the reason in error when
    // the settings name no usable server.
    static std::optional<QList<CNutClient::Options>>
    optionsFrom(const QString& iniPath, const QString& commandLine, QString* error);
    // The UPSes a server names (LIST UPS), at most kMaxUpses of them; waits up to
    // timeoutMs. Empty, with the reason in error, when the server does not say.
    static QList<QByteArray> listUps(const CNutAddress& server, int timeoutMs, QString* error);

    void start() { m_client.start(); }
    const CNutClient& client() const { return m_client; }
    // Unix time of the last complete reading, if there was one.
    std::optional<double> lastReading() const { return m_lastReading; }

    void step(CUpsSimulation& ups) override { ups.follow(m_readings, 1); }
    void refresh(CUpsSimulation& ups) override { ups.follow(m_readings, 0); }
    bool runCommand(const CCommandRun& run, Outcome outcome) override;
    bool outletCommand(const QByteArray& name, Outcome outcome) override;
    void narrowCommands(CCommandCatalog& catalog) const override;
    QByteArray manufacturer() const override { return m_readings.manufacturer; }
    QByteArray driverFields() const override;

private:
    nut::CAbilities abilities() const { return {m_client.commands(), m_client.writable()}; }
    void take(const CNutClient::Variables& variables);
    void send(const nut::CServerRequest& request, Outcome outcome);
    void noteOnce(const QList<QByteArray>& notes);

    std::function<void(const QString&)> m_log;
    CNutClient m_client;
    CUpsReadings m_readings;
    QSet<QByteArray> m_noted;
    std::optional<double> m_lastReading;
};

} // namespace gwserver
