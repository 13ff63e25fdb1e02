/*
 * Builds the settings of each fleet member from the engine's own and parses the text that spreads
 * utility failures over the fleet. The counting constructor chooses the failing members and gives
 * every member its own seed and load; each failing member also gets staggered failure steps. The
 * name-list constructor copies the base once per name and clears the scenario. Both constructors
 * go through memberOf, which sets the name, port, address and log directory.
 */
#include "standins/engine/fleet.h"

#include "standins/engine/enginecore.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>

#include <cmath>

namespace gwserver {

// Writes to out only on success. "fail 10% every 600" gets duration min(60, 300) = 60, and "fail
// 50% every 60" gets 30; an explicit duration must stay below the period, so "fail 5% every 100
// for 100" is refused.
bool CFleetScenario::parse(const QString& text, CFleetScenario& out, QString* error)
{
    CFleetScenario result;
    if (text.trimmed().isEmpty()) {
        out = result;
        return true;
    }
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*fail\s+(\d+(?:\.\d+)?)\s*%\s+every\s+(\d+(?:\.\d+)?))"
                       R"((?:\s+for\s+(\d+(?:\.\d+)?))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    bool ok = match.hasMatch();
    if (ok) {
        result.percent = match.captured(1).toDouble();
        result.every = match.captured(2).toDouble();
        result.duration = match.captured(3).isEmpty() ? std::min(60.0, result.every / 2)
                                                      : match.captured(3).toDouble();
        ok = result.percent <= 100 && result.every >= 2 && result.every < 1e7 &&
             result.duration > 0 && result.duration < result.every;
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("bad fleet scenario \"%1\" (fail P% every S [for D])")
                         .arg(text.trimmed());
        return false;
    }
    out = result;
    return true;
}

QByteArray CFleetPlan::memberName(int index, int count)
{
    // At least three digits, more for larger fleets: a count of 10 gives "UPS-001", and a count of
    // 5000 gives "UPS-0001".
    const int digits = std::max(3, int(QByteArray::number(count).size()));
    return "UPS-" + QByteArray::number(index + 1).rightJustified(digits, '0');
}

CFleetPlan::CFleetPlan(const CEngineSettings& base, int count, const CFleetScenario& spread)
{
    count = std::clamp(count, 1, kMaxMembers);
    // Evenly spread: member i fails when the running share of failures steps up at i.
    auto share = [&](int i) { return int(std::floor(double(i) * spread.percent / 100.0)); };
    // With 10 members and 25 %, share(i) = floor(i * 0.25) steps up between i = 3 and 4 and
    // between i = 7 and 8, so members 3 and 7 fail.
    for (int i = 0; i < count; ++i)
        if (share(i + 1) > share(i))
            m_failing.append(i);
    // A percentage too small to reach one member still fails one: with 10 members, 5 % gives no
    // step, so the last member fails.
    if (m_failing.isEmpty() && spread.percent > 0)
        m_failing.append(count - 1);

    for (int i = 0; i < count; ++i) {
        CEngineSettings s = memberOf(base, i, memberName(i, count));
        s.simulation.seed = base.simulation.seed + unsigned(i) * 7919u;
        // Loads between 60 % and 140 % of the configured one, scattered over the fleet.
        s.simulation.baseLoad = std::clamp(
            base.simulation.baseLoad * (0.6 + 0.8 * double((i * 37) % 101) / 100.0), 1.0, 95.0);
        const int ordinal = int(m_failing.indexOf(i));
        if (ordinal >= 0) {
            // Failing members are spread evenly over the period: with two failing and every = 600,
            // they first fail at 200 and 400 and then repeat every 600 seconds. The steps are
            // appended to the base scenario copied in memberOf.
            const double first = spread.every * (ordinal + 1) / (m_failing.size() + 1);
            for (int k = 0; k < kMaxFailures; ++k) {
                CScenarioStep step;
                step.kind = CScenarioStep::UtilityFail;
                step.at = first + k * spread.every;
                step.duration = spread.duration;
                s.simulation.scenario.steps.append(step);
            }
        }
        m_members.append(std::move(s));
    }
}

CFleetPlan::CFleetPlan(const CEngineSettings& base, const QList<QByteArray>& names)
{
    for (int i = 0; i < names.size() && i < kMaxMembers; ++i) {
        CEngineSettings s = memberOf(base, i, names[i]);
        s.simulation.scenario = {};
        m_members.append(std::move(s));
    }
}

CEngineSettings CFleetPlan::memberOf(const CEngineSettings& base, int i, const QByteArray& name)
{
    const QHostAddress address(base.bindAddress);
    // Only an IPv4 loopback address gives per-member addresses; any other bind address leaves
    // loopback at 0.
    const quint32 loopback =
        address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol
            ? address.toIPv4Address()
            : 0;
    CEngineSettings s = base;
    s.path.clear();
    s.logDirectory = QDir(CEngineCore::logDirectoryOf(base))
                         .filePath(QStringLiteral("fleet/") + QString::fromLatin1(name));
    // A base port of 0 stays 0 for every member; otherwise base 53334 puts member 2 on 53336.
    if (base.port != 0)
        s.port = base.port + i;
    // On loopback each member has an address of its own too, so that every member is
    // a system of its own name (its address) in a console's system list.
    if (loopback && i > 0)
        s.bindAddress = QHostAddress(loopback + quint32(i)).toString();
    s.simulation.upsName = name;
    return s;
}

} // namespace gwserver
