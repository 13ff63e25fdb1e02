#include "standins/engine/nutsource.h"

#include "platform/profile/profilefile.h"

namespace gwserver {

CNutSource::CNutSource(const CNutClient::Options& options, std::function<void(const QString&)> log)
    : m_log(std::move(log)), m_client(options, m_log)
{
    m_client.onReadings([this](const CNutClient::Variables& variables) { take(variables); });
    m_client.onUnreachable([this](const QString&) {
        if (!m_readings.reachable)
            return;
        m_readings.reachable = false;
        changed();
    });
}

std::optional<CNutClient::Options>
CNutSource::optionsFrom(const QString& iniPath, const QString& commandLine, QString* error)
{
    const platform::ProfileFile file(iniPath);
    const QString ups = QStringLiteral("UPS");
    if (commandLine.isEmpty() && file.readString(ups, QStringLiteral("Source"))
                                         .compare(QLatin1String("nut"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString text =
        commandLine.isEmpty() ? file.readString(ups, QStringLiteral("Nut")) : commandLine;
    const auto address = CNutAddress::parse(text);
    if (!address) {
        *error = QStringLiteral("UPS server \"%1\" is not upsname@host[:port]").arg(text);
        return std::nullopt;
    }
    CNutClient::Options options;
    options.address = *address;
    options.user = file.readString(ups, QStringLiteral("NutUser")).toUtf8();
    options.password = file.readString(ups, QStringLiteral("NutPassword")).toUtf8();
    const int poll = file.readInt(ups, QStringLiteral("NutPoll"), 2);
    options.pollMs = qBound(1, poll, 3600) * 1000;
    options.watchMs = qBound(0, file.readInt(ups, QStringLiteral("NutFastPollMs"), 200), 60000);
    const QString tls = file.readString(ups, QStringLiteral("NutTls"), QStringLiteral("preferred"));
    const auto tlsMode = CNutClient::tlsFrom(tls);
    if (!tlsMode) {
        *error = QStringLiteral("NutTls=\"%1\" is not required, preferred or off").arg(tls);
        return std::nullopt;
    }
    options.tls = *tlsMode;
    options.caFile = file.readString(ups, QStringLiteral("NutCaFile"));
    return options;
}

void CNutSource::take(const CNutClient::Variables& variables)
{
    QList<QByteArray> notes;
    m_readings = nut::readingsFrom(variables, &notes);
    noteOnce(notes);
    changed();
}

void CNutSource::noteOnce(const QList<QByteArray>& notes)
{
    QList<QByteArray> fresh;
    for (const QByteArray& note : notes)
        if (!m_noted.contains(note) && m_noted.size() < 1000) {
            m_noted.insert(note);
            fresh.append(note);
        }
    if (!fresh.isEmpty())
        m_log(QStringLiteral("left out (no meaning in this engine): %1")
                  .arg(QString::fromLatin1(fresh.join(", "))));
}

bool CNutSource::runCommand(const CCommandRun& run)
{
    const nut::CServerRequest request = nut::requestFor(run);
    if (request.kind == nut::CServerRequest::None)
        return false;
    send(request);
    return true;
}

bool CNutSource::outletCommand(const QByteArray& name)
{
    const nut::CServerRequest request = nut::outletRequest(name);
    if (request.kind == nut::CServerRequest::None)
        return false;
    send(request);
    return true;
}

void CNutSource::send(const nut::CServerRequest& request)
{
    const bool instant = request.kind == nut::CServerRequest::Instant;
    const bool offered = instant ? m_client.commands().contains(request.name)
                                 : m_client.writable().contains(request.name);
    if (!offered) {
        m_log(QStringLiteral("command refused: the UPS offers no %1 %2")
                  .arg(instant ? QStringLiteral("instant command")
                               : QStringLiteral("writable variable"),
                       QString::fromLatin1(request.name)));
        return;
    }
    if (!instant) {
        m_client.setVariable(request.name, request.value);
        return;
    }
    if (request.shutdownDelay >= 0 && m_client.writable().contains("ups.delay.shutdown"))
        m_client.setVariable("ups.delay.shutdown", QByteArray::number(request.shutdownDelay));
    m_client.instantCommand(request.name);
}

} // namespace gwserver
