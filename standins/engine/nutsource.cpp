/*
 * Connects a UPS server client to the engine's UPS source interface. The client's readings
 * callback feeds take, which maps the variables into CUpsReadings, limits outlet switching to
 * offered commands, stamps the time and logs unmapped notes once; step and refresh then hand the
 * last readings to the simulation. Engine commands pass through requestFor or outletRequest into
 * send, which checks the server's abilities and, for a shutdown with a delay, writes the delay
 * before the instant command. The static optionsFrom and listUps read settings and ask a server
 * for its UPS names without a running client.
 */
#include "standins/engine/nutsource.h"

#include "platform/profile/profilefile.h"
#include "standins/engine/upssimulation.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace gwserver {

CNutSource::CNutSource(const CNutClient::Options& options, std::function<void(const QString&)> log)
    : m_log(std::move(log)), m_client(options, m_log)
{
    // Until the first reading or a failure, the UPS counts as pending rather than lost.
    m_readings.pending = true;
    m_client.onReadings([this](const CNutClient::Variables& variables) { take(variables); });
    m_client.onUnreachable([this](const QString&) {
        // Reports unreachability once: a repeat while already unreachable and no longer pending
        // sends no change notification.
        if (!m_readings.reachable && !m_readings.pending)
            return;
        m_readings.reachable = false;
        m_readings.pending = false;
        changed();
    });
}

std::optional<QList<CNutClient::Options>>
CNutSource::optionsFrom(const QString& iniPath, const QString& commandLine, QString* error)
{
    const platform::ProfileFile file(iniPath);
    const QString ups = QStringLiteral("UPS");
    // A command-line address alone selects this source; otherwise Source must be nut, compared
    // without regard to case.
    if (commandLine.isEmpty() && file.readString(ups, QStringLiteral("Source"))
                                         .compare(QLatin1String("nut"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString text =
        commandLine.isEmpty() ? file.readString(ups, QStringLiteral("Nut")) : commandLine;
    CNutClient::Options common;
    common.user = file.readString(ups, QStringLiteral("NutUser")).toUtf8();
    common.password = file.readString(ups, QStringLiteral("NutPassword")).toUtf8();
    const int poll = file.readInt(ups, QStringLiteral("NutPoll"), 2);
    // Seconds bounded to 1..3600 become milliseconds. For example, NutPoll=0 gives 1000 and
    // NutPoll=5 gives 5000.
    common.pollMs = qBound(1, poll, 3600) * 1000;
    common.watchMs = qBound(0, file.readInt(ups, QStringLiteral("NutFastPollMs"), 200), 60000);
    const QString tls = file.readString(ups, QStringLiteral("NutTls"), QStringLiteral("preferred"));
    const auto tlsMode = CNutClient::tlsFrom(tls);
    if (!tlsMode) {
        *error = QStringLiteral("NutTls=\"%1\" is not required, preferred or off").arg(tls);
        return std::nullopt;
    }
    common.tls = *tlsMode;
    common.caFile = file.readString(ups, QStringLiteral("NutCaFile"));
    QList<CNutClient::Options> list;
    for (const QString& one : text.split(QLatin1Char(','))) {
        // "*@host" is every UPS of the server: a name of the form stands in for it.
        const bool every = one.trimmed().startsWith(QLatin1String("*@"));
        // For "*@host:3493" the trimmed text becomes "x@host:3493", so parse checks only the host
        // and port; the UPS name is then replaced by *.
        const auto address =
            CNutAddress::parse(every ? QStringLiteral("x") + one.trimmed().mid(1) : one);
        // Listing more than kMaxUpses addresses fails as well, with the same message.
        if (!address || list.size() >= kMaxUpses) {
            *error = QStringLiteral("UPS server \"%1\" is not upsname@host[:port]").arg(one);
            return std::nullopt;
        }
        CNutClient::Options options = common;
        options.address = *address;
        if (every)
            options.address.ups = "*";
        list.append(options);
    }
    return list;
}

QList<QByteArray> CNutSource::listUps(const CNutAddress& server, int timeoutMs, QString* error)
{
    QTcpSocket socket;
    socket.connectToHost(server.host, server.port);
    if (!socket.waitForConnected(timeoutMs)) {
        *error = socket.errorString();
        return {};
    }
    socket.write("LIST UPS\n");
    nut::CLineCutter cutter;
    QList<QByteArray> names;
    QElapsedTimer waited;
    waited.start();
    bool begun = false;
    // Each wait gets only the time left, at least 1 ms, so the whole exchange stays within
    // timeoutMs.
    while (waited.elapsed() < timeoutMs) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - waited.elapsed()))))
            break;
        if (!cutter.append(socket.readAll())) {
            *error = QStringLiteral("a line longer than 8192 bytes");
            return {};
        }
        while (const auto line = cutter.take()) {
            const auto words = nut::splitLine(*line);
            if (!words || words->isEmpty())
                continue;
            if (words->front() == "ERR") {
                *error = QString::fromLatin1(line->left(120));
                return {};
            }
            // Lines before BEGIN are skipped; BEGIN itself only opens the list.
            if (!begun) {
                begun = words->front() == "BEGIN";
                continue;
            }
            if (words->front() == "END") {
                socket.write("LOGOUT\n");
                socket.waitForBytesWritten(200);
                return names;
            }
            // Names that could not be addressed are passed over; past the bound the rest too.
            if (words->size() >= 2 && words->front() == "UPS" && names.size() < kMaxUpses &&
                CNutAddress::parse(QString::fromLatin1(words->value(1)) + QStringLiteral("@h")) &&
                !names.contains(words->value(1)))
                names.append(words->value(1));
        }
    }
    *error = QStringLiteral("no complete answer to LIST UPS within %1 ms").arg(timeoutMs);
    return {};
}

void CNutSource::take(const CNutClient::Variables& variables)
{
    QList<QByteArray> notes;
    CUpsReadings readings = nut::readingsFrom(variables, &notes);
    // A driver that has not delivered yet at the start is no loss of the UPS either.
    readings.pending = m_readings.pending && !readings.reachable;
    // An outlet is under the engine's control only when the UPS offers to switch it.
    const QSet<QByteArray>& commands = m_client.commands();
    // For example, outlet 3 stays switchable only if the readings say so and the server lists
    // outlet.3.load.on or outlet.3.load.off.
    for (auto it = readings.outlets.begin(); it != readings.outlets.end(); ++it) {
        const QByteArray outlet = "outlet." + QByteArray::number(it.key());
        it->switchable = it->switchable && (commands.contains(outlet + ".load.on") ||
                                            commands.contains(outlet + ".load.off"));
    }
    m_readings = std::move(readings);
    // Seconds since the epoch, with a millisecond fraction, taken when a reading is accepted.
    m_lastReading = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    noteOnce(notes);
    changed();
}

void CNutSource::noteOnce(const QList<QByteArray>& notes)
{
    QList<QByteArray> fresh;
    // A note seen before is not logged again; once 1000 notes are remembered, new ones are not
    // logged.
    for (const QByteArray& note : notes)
        if (!m_noted.contains(note) && m_noted.size() < 1000) {
            m_noted.insert(note);
            fresh.append(note);
        }
    if (!fresh.isEmpty())
        m_log(QStringLiteral("left out (no meaning in this engine): %1")
                  .arg(QString::fromLatin1(fresh.join(", "))));
}

bool CNutSource::runCommand(const CCommandRun& run, Outcome outcome)
{
    const nut::CServerRequest request = nut::requestFor(run, abilities());
    // False leaves the command to the caller, as for the engine's own commands and for values that
    // do not translate.
    if (request.kind == nut::CServerRequest::None)
        return false;
    send(request, std::move(outcome));
    return true;
}

bool CNutSource::outletCommand(const QByteArray& name, Outcome outcome)
{
    const nut::CServerRequest request = nut::outletRequest(name);
    if (request.kind == nut::CServerRequest::None)
        return false;
    send(request, std::move(outcome));
    return true;
}

void CNutSource::narrowCommands(CCommandCatalog& catalog) const
{
    nut::narrowCommands(catalog, abilities());
}

QByteArray CNutSource::driverFields() const
{
    if (m_readings.driverName.isEmpty())
        return {};
    // The driver, and the UPS it talks to as the UPS names itself.
    const QByteArray device =
        (m_readings.manufacturer + ' ' + m_readings.texts.value(CUpsSimulation::UpsModel))
            .trimmed();
    // With version 1.0, driver name d, manufacturer M and model X, the result is ",1.0,d (M X)";
    // with neither maker nor model, the parenthesis is left out.
    return ',' + m_readings.driverVersion + ',' + m_readings.driverName +
           (device.isEmpty() ? QByteArray() : " (" + device + ')');
}

void CNutSource::send(const nut::CServerRequest& request, Outcome outcome)
{
    const bool instant = request.kind == nut::CServerRequest::Instant;
    // Checked here as well, so an outlet request the server does not list gets a readable reason
    // instead of a server error.
    if (!nut::offers(abilities(), request)) {
        outcome("the UPS offers no " +
                QByteArray(instant ? "instant command " : "writable variable ") + request.name);
        return;
    }
    // Any answer not starting with OK, including a lost connection, becomes the refusal reason; an
    // empty reason means success.
    const auto answered = [outcome](const QByteArray& answer) {
        outcome(answer.startsWith("OK") ? QByteArray() : nut::refusalReason(answer));
    };
    if (!instant) {
        m_client.setVariable(request.name, request.value, answered);
        return;
    }
    // The delay is written only when the request carries one and the server lists
    // ups.delay.shutdown as writable; otherwise the command goes alone.
    if (request.shutdownDelay < 0 || !m_client.writable().contains("ups.delay.shutdown")) {
        m_client.instantCommand(request.name, answered);
        return;
    }
    // The delay the operator chose first: a UPS that does not take it does not shut down
    // after a delay of its own either.
    m_client.setVariable("ups.delay.shutdown", QByteArray::number(request.shutdownDelay),
                         [this, name = request.name, answered](const QByteArray& answer) {
                             // The command is sent only after the delay is accepted; a refused
                             // delay is reported as the command's outcome, and the command is not
                             // sent.
                             if (answer.startsWith("OK"))
                                 m_client.instantCommand(name, answered);
                             else
                                 answered(answer);
                         });
}

} // namespace gwserver
