#pragma once

#include "standins/engine/metricsrenderer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>
#include <vector>

namespace gwserver {

class CEngineCore;
class CEngineServer;
class CNutSource;

// Where the metrics are served: "[address:]port", the address 127.0.0.1 unless one is
// given ("0.0.0.0:9464", "[::1]:9464", "localhost:9464").
struct CMetricsListen {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;

    static std::optional<CMetricsListen> parse(const QString& text);
};

// Takes what a scrape shows from the engine's parts as they are at the moment: each
// UPS from its core (and its UPS server, if it has one), the engine's figures from its
// TCP sides.
class CMetricsCollector {
public:
    struct Member {
        const CEngineCore* core = nullptr;
        const CEngineServer* server = nullptr;
        const CNutSource* nut = nullptr;
    };

    CMetricsCollector(QByteArray version, double startSeconds)
        : m_version(std::move(version)), m_startSeconds(startSeconds)
    {}

    void add(const Member& member) { m_members.push_back(member); }
    CMetricsSnapshot snapshot() const;
    QByteArray render() const { return CMetricsRenderer::render(snapshot()); }

    static CUpsMetrics upsMetricsOf(const CEngineCore& core, const CNutSource* nut = nullptr);

private:
    QByteArray m_version;
    double m_startSeconds;
    std::vector<Member> m_members;
};

} // namespace gwserver
