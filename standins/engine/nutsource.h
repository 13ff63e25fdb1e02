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
    CNutSource(const CNutClient::Options& options, std::function<void(const QString&)> log);

    // "[UPS] Source=nut" with "Nut=upsname@host[:port]", "NutUser", "NutPassword", "NutPoll"
    // (seconds), "NutFastPollMs", "NutTls" and "NutCaFile", or an address given on the command line
    // (which wins): the client's options; nothing when the source is the simulation, and the reason
    // in error when the settings name no usable server.
    static std::optional<CNutClient::Options>
    optionsFrom(const QString& iniPath, const QString& commandLine, QString* error);

    void start() { m_client.start(); }
    const CNutClient& client() const { return m_client; }

    void step(CUpsSimulation& ups) override { ups.follow(m_readings, 1); }
    void refresh(CUpsSimulation& ups) override { ups.follow(m_readings, 0); }
    bool runCommand(const CCommandRun& run) override;
    bool outletCommand(const QByteArray& name) override;
    QByteArray manufacturer() const override { return m_readings.manufacturer; }

private:
    void take(const CNutClient::Variables& variables);
    void send(const nut::CServerRequest& request);
    void noteOnce(const QList<QByteArray>& notes);

    std::function<void(const QString&)> m_log;
    CNutClient m_client;
    CUpsReadings m_readings;
    QSet<QByteArray> m_noted;
};

} // namespace gwserver
