/*
 * Parses the "[address:]port" setting for the metrics listener and gathers what one scrape
 * reports. upsMetricsOf reads a single core's simulation and event tally, plus its NUT source when
 * one is given. snapshot walks the members in the order they were added, builds one UPS entry per
 * member and sums console counts and message traffic over their servers. Every member's core and
 * server pointers are dereferenced without a check, so neither may be null.
 */
#include "standins/engine/metricscollector.h"

#include "standins/engine/enginecore.h"
#include "standins/engine/engineserver.h"
#include "standins/engine/nutsource.h"

#include <cmath>

namespace gwserver {

std::optional<CMetricsListen> CMetricsListen::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The last colon is used so that "[::1]:9464" splits before the port. With no colon the whole
    // text is the port, and the address keeps its default.
    const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? QString() : trimmed.left(colon);
    const QString portText = colon < 0 ? trimmed : trimmed.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // An empty port text fails toUInt, so ":" and "host:" are rejected.
    if (!ok || port > 65535)
        return std::nullopt;
    CMetricsListen listen;
    listen.port = quint16(port);
    // "[::1]" becomes "::1". Unbracketed "::1:9464" splits into host "::1", which still holds a
    // colon and is refused.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':'))) // an IPv6 address needs its brackets
        return std::nullopt;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    // The address is parsed only when a colon was given.
    if (colon >= 0 && !listen.address.setAddress(host))
        return std::nullopt;
    return listen;
}

CUpsMetrics CMetricsCollector::upsMetricsOf(const CEngineCore& core, const CNutSource* nut)
{
    using U = CUpsSimulation;
    const U& ups = core.simulation();
    CUpsMetrics m;
    m.name = ups.upsName();
    m.known = !ups.commLost();
    const QList<CVariableDef>& definitions = U::definitions();
    for (int v = 0; v < ups.variableCount(); ++v) {
        const CVariableDef& def = definitions[v];
        // Only numeric variables whose value is present and known are reported.
        if ((def.kind != kInteger && def.kind != kReal) || !ups.hasValue(v) ||
            ups.state(v) == kValueUnknown)
            continue;
        // As precise as consoles see it, not the simulation's noise in every digit.
        const double scale = std::pow(10.0, def.decimals);
        m.variables.append({v, def.name, def.units, std::round(ups.number(v) * scale) / scale,
                            def.hasMeter() ? ups.state(v) : 0});
    }
    // An event counts as set only when its state is exactly 1.
    const auto set = [&ups](int event) { return ups.eventState(event) == 1; };
    // On mains with the output off, the UPS is neither online nor on battery.
    m.states[CUpsMetrics::Online] = !ups.onBattery() && ups.outputOn();
    m.states[CUpsMetrics::OnBattery] = ups.onBattery();
    m.states[CUpsMetrics::LowBattery] = set(U::EvLowBattery);
    m.states[CUpsMetrics::ShutdownPending] = set(U::EvShutdownPending);
    m.states[CUpsMetrics::SelfTest] = ups.testing();
    m.states[CUpsMetrics::Overload] = set(U::EvOverload);
    m.events = core.eventTally().raised();
    m.lastEventSeconds = core.eventTally().lastChange();
    if (nut)
        m.server = CUpsMetrics::Server{nut->client().reachable(), nut->lastReading()};
    return m;
}

CMetricsSnapshot CMetricsCollector::snapshot() const
{
    CMetricsSnapshot s;
    s.ups.reserve(qsizetype(m_members.size()));
    for (const Member& member : m_members) {
        s.ups.append(upsMetricsOf(*member.core, member.nut));
        s.engine.consoles += member.server->consoleCount();
        // Counts become doubles so they can be summed across servers.
        s.engine.messagesReceived += double(member.server->traffic().received);
        s.engine.messagesSent += double(member.server->traffic().sent);
    }
    s.engine.startSeconds = m_startSeconds;
    s.engine.version = m_version;
    return s;
}

} // namespace gwserver
