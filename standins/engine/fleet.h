#pragma once

#include "standins/engine/enginesettings.h"

#include <QList>
#include <QString>

namespace gwserver {

// How failures are spread over a fleet: "fail P% every S [for D]". P percent of the
// members (spread evenly over the fleet, rounded down, at least one when P > 0) lose the
// utility for D seconds (default: 60, at most half the period) every S simulated
// seconds, each starting at its own offset so that they do not fail together.
struct CFleetScenario {
    double percent = 0;
    double every = 600;
    double duration = 60;

    // An empty text is no failures; anything else must be the form above.
    static bool parse(const QString& text, CFleetScenario& out, QString* error = nullptr);
};

// One process serving many simulated UPSes: the settings of each member, made from the
// engine's own. Member i (from 0) is named UPS-001 …, listens on the base port + i
// (0: a free port each) and, when the engine listens on loopback, on the address + i
// (127.0.0.1, 127.0.0.2 …), has its own seed and load, and follows the base scenario plus
// its share of the fleet's failures. Members keep what consoles change for the run only
// (their settings path is empty) and log into <log directory>/fleet/<name>.
class CFleetPlan {
public:
    static constexpr int kMaxMembers = 5000;
    // Failures repeat this many times at most: a member checks every step each second.
    static constexpr int kMaxFailures = 200;

    CFleetPlan(const CEngineSettings& base, int count, const CFleetScenario& spread);
    // The UPSes of UPS servers, one member each, named as the server names them; they
    // follow no scenario.
    CFleetPlan(const CEngineSettings& base, const QList<QByteArray>& names);

    int size() const { return int(m_members.size()); }
    const CEngineSettings& member(int i) const { return m_members[i]; }
    // The members whose scenario makes them fail, in fleet order.
    const QList<int>& failing() const { return m_failing; }

    static QByteArray memberName(int index, int count);

private:
    // Member i's own settings: name, port, address, log directory.
    static CEngineSettings memberOf(const CEngineSettings& base, int i, const QByteArray& name);

    QList<CEngineSettings> m_members;
    QList<int> m_failing;
};

} // namespace gwserver
