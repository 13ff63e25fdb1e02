/*
 * Keeps one system's engine link alive for the Systems Overview. start waits for a turn at the
 * shared gate; connectNow then uses the configured port or asks the port manager for one.
 * startSocket connects, and onConnected registers with the engine and arms a keep-alive watchdog.
 * Incoming bytes are cut into coded messages and dispatched to handlers that fill the UPS model,
 * the events and the link state; refresh then derives the shown readings and condition and emits
 * changed. Every failure goes through fail, which closes the link, forgets the engine's data and
 * schedules start again after a delay based on the failure count.
 */
#include "overview/overviewlink.h"

#include "enginelink/clientsocket.h"
#include "enginelink/keepalivewatchdog.h"
#include "enginelink/portmanagerclient.h"
#include "enginelink/registration.h"
#include "overview/reconnectpolicy.h"
#include "platform/system/decimal.h"
#include "platform/system/systeminfo.h"
#include "shell/languagetable.h"

#include <QRandomGenerator>

namespace overview {

namespace {

bool isTcpPort(int port)
{
    // Ports outside 1..65535, 0 and negatives included, send the lookup to the port manager.
    return port > 0 && port <= 65535;
}

QString socketErrorText(int error)
{
    return Translate(QStringLiteral("socket error")) + QLatin1Char(' ') + QString::number(error);
}

// The variables shown in the overview, found by their English names.
struct Shown {
    const char* name;
    // Each entry pairs an engine variable name with the SystemFacts field it fills, so refresh
    // walks a single table.
    Reading SystemFacts::*reading;
};
constexpr Shown kShown[] = {
    {"Battery Capacity", &SystemFacts::capacity},   {"Output Load", &SystemFacts::load},
    {"Runtime Remaining", &SystemFacts::runtime},   {"Input Voltage", &SystemFacts::inputVoltage},
    {"UPS Temperature", &SystemFacts::temperature},
};

} // namespace

OverviewLink::OverviewLink(QString system, int port, ConnectGate& gate, Timing timing,
                           QObject* parent)
    : QObject(parent), m_system(std::move(system)), m_port(port), m_gate(gate), m_timing(timing),
      m_events(m_ups)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &OverviewLink::start);
    registerHandlers();
}

OverviewLink::~OverviewLink()
{
    // The gate must not call connectNow on this object after it is gone; closeLink then gives back
    // a turn that is still held.
    m_gate.withdraw(this);
    closeLink(true);
}

void OverviewLink::start()
{
    // m_inGate stays true until onConnected or closeLink reports finished, so the turn is given
    // back once.
    m_inGate = true;
    m_gate.request(this, [this] { connectNow(); });
}

void OverviewLink::connectNow()
{
    if (isTcpPort(m_port)) {
        startSocket(m_port);
        return;
    }
    // The client is kept as a member so that closeLink can abort a lookup that is still running.
    m_portManager = std::make_unique<PortManagerClient>(
        PortManagerClient::ReplyWait{m_timing.portManagerRounds, m_timing.portManagerPeriodMs});
    if (!m_portManagerSettings.isEmpty())
        m_portManager->setSettingsFile(m_portManagerSettings);
    connect(m_portManager.get(), &PortManagerClient::finished, this,
            &OverviewLink::onPortManagerAnswer);
    m_portManager->lookUp(m_system, 0, PortManagerClient::kEngineService);
}

void OverviewLink::onPortManagerAnswer(bool found, int port)
{
    // The error is read before the client is given up.
    const int error = m_portManager->socketError();
    // The client may not be destroyed inside its own report.
    m_portManager.release()->deleteLater();
    if (found && isTcpPort(port)) {
        startSocket(port);
        return;
    }
    // A found port outside the valid range also counts as unreachable.
    fail(LinkState::Unreachable,
         error != 0 ? socketErrorText(error) : Translate(QStringLiteral("no port manager answer")));
}

void OverviewLink::startSocket(int port)
{
    CClientSocket::Limits limits;
    limits.connectTimeoutMs = m_timing.connectTimeoutMs;
    limits.sendStallMs = m_timing.sendStallMs;
    // Every callback compares its socket with m_socket, so events from a socket that has since
    // been replaced do nothing.
    auto* socket = new CClientSocket(limits, this);
    m_socket = socket;
    m_received.clear();
    socket->setDataHandler([this](std::string_view bytes) { onData(bytes); });
    connect(socket, &CClientSocket::connectFinished, this, [this, socket](int error) {
        if (socket == m_socket)
            onConnected(error);
    });
    // Both come from inside a read or a send: the link is given up afterwards.
    auto lostLater = [this, socket](const QString& why) {
        QTimer::singleShot(0, this, [this, socket, why] {
            if (socket == m_socket)
                fail(LinkState::Unreachable, why);
        });
    };
    connect(socket, &CClientSocket::sendFailed, this,
            [lostLater](int error) { lostLater(socketErrorText(error)); });
    connect(socket, &CClientSocket::peerClosed, this, [lostLater](int error) {
        lostLater(error != 0 ? socketErrorText(error)
                             : Translate(QStringLiteral("the engine closed the link")));
    });
    // A connect that fails at once is reported on a later event-loop turn, like an asynchronous
    // failure, so onConnected never runs inside startSocket.
    if (!socket->startConnect(m_system, quint16(port))) {
        const int error = socket->error();
        QTimer::singleShot(0, this, [this, socket, error] {
            if (socket == m_socket)
                onConnected(error);
        });
    }
}

void OverviewLink::onConnected(int error)
{
    if (m_inGate) {
        m_inGate = false;
        // The turn is given back on the connect result, whether it succeeded or not.
        m_gate.finished(this);
    }
    if (error != 0) {
        fail(LinkState::Unreachable, socketErrorText(error));
        return;
    }
    send(
        Registration::registerMessage(m_system, platform::computerName()).toLatin1().toStdString());
    // An engine that never answers the registration is noticed as a silent one.
    m_watchdog = std::make_unique<KeepAliveWatchdog>(
        [this] { send("190"); },
        [this] { fail(LinkState::Unreachable, Translate(QStringLiteral("not responding"))); },
        m_timing.keepAlivePeriodMs, m_timing.keepAliveLimit);
}

int OverviewLink::send(std::string_view message)
{
    // The result is -1 without a connected socket, so sends made after a failure are dropped.
    return m_socket && m_socket->isConnected() ? m_socket->send(message) : -1;
}

void OverviewLink::onData(std::string_view bytes)
{
    // Any bytes count as life for the watchdog, even an incomplete message.
    if (m_watchdog)
        m_watchdog->dataArrived();
    m_received.append(bytes);
    bool dirty = false;
    m_received.cut([this, &dirty](int code, std::string_view rest) {
        dirty = true;
        // A handler returning StopBatch, as the refusal and failure handlers do, stops the rest of
        // this batch.
        return m_dispatcher.dispatch(code, rest) == MessageDispatcher::StopBatch
                   ? wire::Flow::Stop
                   : wire::Flow::Continue;
    });
    // m_socket is null when a handler called fail, and fail has already refreshed.
    if (dirty && m_socket)
        refresh();
}

void OverviewLink::registerHandlers()
{
    using Outcome = MessageDispatcher::Outcome;
    m_dispatcher.setHandler(101, [this](std::string_view rest) {
        const Registration::Reply reply = Registration::parseAccepted(rest);
        // A 101 without its fields stops the batch and leaves the link state as it was.
        if (!reply.hasFields)
            return Outcome::StopBatch;
        if (Registration::versionRefused(reply.major, reply.minor)) {
            fail(LinkState::Refused,
                 Translate(QStringLiteral("engine version")) +
                     QStringLiteral(" %1.%2").arg(reply.major).arg(reply.minor));
            return Outcome::StopBatch;
        }
        // The level is used by the 204 handler when it reads the definitions.
        m_engineLevel = Registration::engineLevel(reply.major, reply.minor);
        m_facts.link = reply.monitorOnly ? LinkState::MonitorOnly : LinkState::Connected;
        m_facts.linkDetail.clear();
        m_facts.lostSince = {};
        // Resetting the count makes the next failure start over at the first retry delay.
        m_failures = 0;
        for (const char* request : {"205", "300", "400"})
            send(request);
        return Outcome::Continue;
    });
    m_dispatcher.setHandler(102, [this](std::string_view rest) {
        fail(LinkState::Refused, Translate(Registration::refusalText(platform::leadingInt(rest))));
        return Outcome::StopBatch;
    });
    m_dispatcher.setHandler(103, [this](std::string_view) {
        fail(LinkState::Unreachable, Translate(QStringLiteral("the engine exited")));
        return Outcome::StopBatch;
    });
    m_dispatcher.setHandler(204, [this](std::string_view rest) {
        m_ups.applyDefinitions(rest, m_engineLevel);
        return Outcome::Continue;
    });
    m_dispatcher.setHandler(201, [this](std::string_view rest) {
        m_ups.applyValues(rest);
        return Outcome::Continue;
    });
    m_dispatcher.setHandler(301, [this](std::string_view rest) {
        m_ups.applyStatus(rest);
        // Until the first 301 arrives, refresh reports the condition as Unknown.
        m_statusKnown = true;
        return Outcome::Continue;
    });
    m_dispatcher.setHandler(401, [this](std::string_view rest) {
        m_events.applyTable(rest);
        return Outcome::Continue;
    });
    m_dispatcher.setHandler(402, [this](std::string_view rest) {
        const EventChanges changes = m_events.applyChange(rest);
        // A change for an event missing from the table leaves the last event untouched.
        if (m_events.table().contains(changes.event)) {
            const EventDefinition& e = m_events.table().at(changes.event);
            m_facts.lastEvent = e.isSet() ? e.setMessage : e.clearedMessage;
            m_facts.lastEventTime = m_clock();
        }
        return Outcome::Continue;
    });
}

void OverviewLink::refresh()
{
    for (const Shown& shown : kShown) {
        Reading& reading = m_facts.*(shown.reading);
        const int n = m_ups.variableNumber(QString::fromLatin1(shown.name));
        // While the link is connecting, readings are cleared even when the model has the variable.
        if (n < 0 || m_facts.link == LinkState::Connecting) {
            reading = {};
            continue;
        }
        const UpsVariable& v = m_ups.variables()[n];
        // Units are added only to kinds other than Choice that have a units text: "230" with "V"
        // gives "230 V".
        const bool withUnits = v.kind != UpsVariable::Choice && !v.unitsOrChoices.isEmpty();
        reading.text = withUnits ? v.valueText + QLatin1Char(' ') + v.unitsOrChoices : v.valueText;
        reading.zone = v.state;
        reading.value = v.valueText.toDouble();
    }
    const UpsStatus& s = m_ups.status;
    // The first matching case wins: lost UPS communication outranks a pending shutdown, which
    // outranks low battery, which outranks running on battery.
    if (!m_statusKnown)
        m_facts.condition = UpsCondition::Unknown;
    else if (s.upsCommunicationLost)
        m_facts.condition = UpsCondition::UpsUnreachable;
    else if (s.shutdownPending())
        m_facts.condition = UpsCondition::ShutdownPending;
    else if (s.batteryState == UpsStatus::kBatteryLow)
        m_facts.condition = UpsCondition::LowBattery;
    else if (s.onBattery)
        m_facts.condition = UpsCondition::OnBattery;
    else
        m_facts.condition = UpsCondition::OnLine;
    m_facts.shutdownCountdown = s.shutdownPending() ? s.shutdownText : QString();
    emit changed();
}

void OverviewLink::fail(LinkState state, const QString& detail)
{
    const bool wasUp =
        m_facts.link == LinkState::Connected || m_facts.link == LinkState::MonitorOnly;
    // Only failures other than Unreachable send the 103 goodbye, and only on a connected socket.
    closeLink(state != LinkState::Unreachable);
    const QDateTime now = m_clock();
    // Only a link that was up sets lostSince, and an existing value is kept, so it marks the first
    // loss across retries.
    if (wasUp && !m_facts.lostSince.isValid())
        m_facts.lostSince = now;
    m_facts.link = state;
    m_facts.linkDetail = detail;
    m_facts.lastTry = now;
    // What an engine said no longer holds without it.
    m_ups = UpsDataModel();
    m_statusKnown = false;
    refresh();
    ++m_failures;
    // The delay comes from the failure count, a random fraction and the two retry limits.
    m_retry.start(reconnectDelayMs(m_failures, QRandomGenerator::global()->generateDouble(),
                                   m_timing.firstRetryMs, m_timing.lastRetryMs));
}

void OverviewLink::closeLink(bool goodbye)
{
    // The watchdog goes first so that neither of its callbacks runs against a half-closed link.
    m_watchdog.reset();
    if (m_portManager) {
        m_portManager->abort();
        // Deletion is deferred, as in onPortManagerAnswer.
        m_portManager.release()->deleteLater();
    }
    if (m_inGate) {
        m_inGate = false;
        m_gate.finished(this);
    }
    if (m_socket) {
        if (goodbye && m_socket->isConnected())
            m_socket->send("103");
        m_socket->closeAndDispose();
        // Clearing m_socket makes any queued callback of the old socket do nothing.
        m_socket = nullptr;
    }
    // Leftover bytes of the closed link must not be joined to the next link's data.
    m_received.clear();
}

} // namespace overview
