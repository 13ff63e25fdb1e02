/*
 * Answers one console's messages. handle() parses a message and looks its code up in a fixed route
 * table, then calls the matching handler, which appends its replies to out. Codes not in the table
 * go to the action messages and then to the notification settings. Registration, login and the
 * monitor-only flags are kept per session and together decide through mayChange() whether the
 * console may change anything. Changes that all consoles must see are broadcast through the core
 * instead of being answered to the sender alone.
 */
#include "standins/engine/enginesession.h"

#include "standins/engine/actionrequests.h"
#include "standins/engine/credentials.h"
#include "wire/wiremessage.h"

#include <QDir>
#include <QFile>

#include <cctype>

namespace gwserver {

namespace {

// Registration refusals.
constexpr int kRefuseVersion = 100;
// Refusal reasons, sent as "102,<reason>" by onRegister.
constexpr int kRefuseInitializing = 101;
constexpr int kRefuseNoUps = 102;

} // namespace

namespace {

// Ids start at 1 and only grow, so no two sessions of a run share one.
quint64 nextSessionId()
{
    static quint64 last = 0; // the engine's sessions live on one thread
    return ++last;
}

} // namespace

CEngineSession::CEngineSession(CEngineCore& core) : m_core(core), m_id(nextSessionId()) {}

// Only a session that onRegister added as a shutdown client is removed from the core's list.
CEngineSession::~CEngineSession()
{
    if (m_shutdownClient)
        m_core.removeShutdownClient(m_host);
}

const QList<CEngineSession::Route>& CEngineSession::routes()
{
    // Searched in order, and the first entry with the code wins. The third field says whether the
    // console must have registered first; only 100, 103 and 190 are served before that.
    static const QList<Route> table = {
        {100, &CEngineSession::onRegister, false},
        {103, &CEngineSession::onGoodbye, false},
        {190, &CEngineSession::onKeepAlive, false},
        {104, &CEngineSession::onLogin, true},
        {107, &CEngineSession::onLogout, true},
        {150, &CEngineSession::onLogging, true},
        {152, &CEngineSession::onSaveLogging, true},
        {200, &CEngineSession::onValues, true},
        {202, &CEngineSession::onRanges, true},
        {205, &CEngineSession::onDefinitions, true},
        {206, &CEngineSession::onBatteryAge, true},
        {220, &CEngineSession::onThresholds, true},
        {221, &CEngineSession::onSaveThresholds, true},
        {300, &CEngineSession::onStatus, true},
        {310, &CEngineSession::onDriver, true},
        {312, &CEngineSession::onContacts, true},
        {314, &CEngineSession::onOutletConfig, true},
        {316, &CEngineSession::onModel, true},
        {320, &CEngineSession::onLayout, true},
        {400, &CEngineSession::onEventTable, true},
        {600, &CEngineSession::onCommand, true},
        {1001, &CEngineSession::onActionKinds, true},
        {1011, &CEngineSession::onEventActions, true},
        {1376, &CEngineSession::onOutletStatus, true},
        {120, &CEngineSession::onShutdownClients, true},
        {380, &CEngineSession::onLogFiles, true},
        {801, &CEngineSession::onSendLogFile, true},
        {803, &CEngineSession::onTransferEnd, true},
        {350, &CEngineSession::onCommandList, true},
        {700, &CEngineSession::onSchedule, true},
        {702, &CEngineSession::onScheduleAdd, true},
        {703, &CEngineSession::onScheduleRemove, true},
    };
    return table;
}

// An unparseable code gets no reply. A gated code from an unregistered console also gets none, and
// no other handler is tried for it. Codes outside the table are served only once registered: the
// action messages are tried first, and onNotification only if they do not take the code.
QList<QByteArray> CEngineSession::handle(const QByteArray& text)
{
    QList<QByteArray> out;
    const CWireMessage message = parseWireMessage(text);
    if (!message.codeValid)
        return out;
    for (const Route& route : routes()) {
        if (route.code != message.code)
            continue;
        // Until a console has registered it gets nothing but the answers that
        // belong to registering.
        if (route.needsRegistration && !m_registered)
            return out;
        (this->*route.handler)(CWireFields(message.rest), message.rest, out);
        return out;
    }
    if (m_registered && !handleActionMessage(m_core, *this, message.code, message.rest, out))
        onNotification(message.code, message.rest, out);
    return out;
}

// E-mail, SNMP and paging settings: every console may read them, a console that may
// change settings changes them; a refusal is logged and gets no answer.
void CEngineSession::onNotification(int code, const QByteArray& rest, QList<QByteArray>& out)
{
    // Codes that are not notification settings are dropped without a reply.
    if (!CNotificationSettings::handles(code))
        return;
    QString why;
    std::optional<QByteArray> reply;
    // Reads are answered for any registered console, while changes also need mayChange(). On
    // failure, answer() and change() leave the reason in why, and only the first 128 bytes of the
    // request are logged.
    if (!CNotificationSettings::isChange(code))
        reply = m_core.notifications().answer(code, rest, &why);
    else if (!mayChange())
        why = QStringLiteral("the console may not change settings");
    else
        reply = m_core.notifications().change(code, rest, &why);
    if (reply)
        out.append(*reply);
    else
        m_core.log(QStringLiteral("notification settings %1 refused: %2 (\"%3\")")
                       .arg(code)
                       .arg(why, QString::fromLatin1(rest.left(128))));
}

bool CEngineSession::mayChange() const
{
    // Neither the host nor the logged-in user may be monitor-only. Past that, login is needed only
    // while login security is on, so a registered console with security off may change settings
    // without logging in.
    if (!m_registered || m_monitorOnly || m_userMonitorOnly)
        return false;
    return m_loggedIn || !m_core.settings().loginSecurity;
}

std::optional<int> CEngineSession::variableArg(const CWireFields& f) const
{
    // A missing number and an unknown variable (variableAt below 0) both give no variable, and
    // callers then send no reply.
    const auto number = f.integer(0);
    const int v = number ? m_core.simulation().variableAt(*number) : -1;
    if (v < 0)
        return std::nullopt;
    return v;
}

void CEngineSession::onRegister(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    const CEngineSettings& s = m_core.settings();
    const auto major = f.integer(0);
    int refusal = 0;
    // The checks run in this order, so a configured refusal wins over the slow start. A
    // registration with major version 9, made after the slow start while the UPS is reachable,
    // gets "102,100". A refusal also takes back an earlier registration.
    if (s.refuseReason != 0)
        refusal = s.refuseReason;
    else if (m_core.uptime() < s.slowStartSeconds)
        refusal = kRefuseInitializing;
    else if (!major || *major < 10)
        refusal = kRefuseVersion;
    else if (m_core.simulation().commLost())
        refusal = kRefuseNoUps;
    if (refusal != 0) {
        m_registered = false;
        out.append("102," + QByteArray::number(refusal));
        return;
    }
    // The host name is field 4, trimmed and cut to 64 characters.
    m_host = QString::fromLatin1(f.text(4)).trimmed().left(64);
    // Only a first registration with type 2 and a host name adds a shutdown client, so registering
    // again does not add it twice.
    if (f.integer(2) == 2 && !m_registered && !m_host.isEmpty()) {
        m_shutdownClient = true;
        m_core.addShutdownClient(m_host);
    }
    m_monitorOnly = s.isMonitorOnlyHost(m_host);
    m_registered = true;
    out.append("101," + QByteArray::number(s.versionMajor) + ',' +
               QByteArray::number(s.versionMinor) + ",0,0,0," + (m_monitorOnly ? "1" : "0"));
}

void CEngineSession::onGoodbye(const CWireFields&, const QByteArray&, QList<QByteArray>&)
{
    // No reply. The server sends this message's replies and then closes the connection on
    // closeRequested().
    m_closeRequested = true;
}

void CEngineSession::onLogin(const CWireFields&, const QByteArray& rest, QList<QByteArray>& out)
{
    const CEngineSettings& s = m_core.settings();
    // With login security off every login succeeds and is answered "105,0".
    if (!s.loginSecurity) {
        m_loggedIn = true;
        out.append("105,0");
        return;
    }
    bool accepted = false;
    // Users are tried until one accepts, and whether the text is a login of that user is decided
    // by isLogInOf.
    for (auto user = s.users.cbegin(); user != s.users.cend() && !accepted; ++user) {
        // A user without a password is one an administrator has not finished setting up.
        accepted = !user.value().isEmpty() && isLogInOf(rest, user.key(), user.value());
        if (accepted) {
            m_user = user.key().toLatin1();
            m_userMonitorOnly = s.isMonitorOnlyUser(user.key());
        }
    }
    // A failed attempt also ends an earlier login and clears its user and monitor-only flag, then
    // is answered "106".
    m_loggedIn = accepted;
    if (!accepted) {
        m_user.clear();
        m_userMonitorOnly = false;
    }
    out.append(accepted ? QByteArray("105,1") : QByteArray("106"));
}

void CEngineSession::onLogout(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    // Answered "107" whether or not a user was logged in.
    m_loggedIn = false;
    m_userMonitorOnly = false;
    m_user.clear();
    out.append("107");
}

void CEngineSession::onKeepAlive(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append("190");
}

void CEngineSession::onLogging(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    // Sends the current logging settings as code 151.
    out.append(m_core.loggingMessage(151));
}

void CEngineSession::onSaveLogging(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    // A refusal answers with the current settings (151), so the console shows what is really in
    // force.
    if (!mayChange()) {
        m_core.log(QStringLiteral("logging settings refused: the console may not change settings"));
        out.append(m_core.loggingMessage(151));
        return;
    }
    const auto enabled = f.integer(0);
    const auto dataArchive = f.integer(1);
    const auto interval = f.integer(2);
    const auto eventArchive = f.integer(3);
    // Accepted: field 0 is 0 or 1, fields 1 and 3 are -1 to 2, field 2 is 1 to 86400, and there
    // are at least five fields.
    if (!enabled || !dataArchive || !interval || !eventArchive || *enabled < 0 || *enabled > 1 ||
        *dataArchive < -1 || *dataArchive > 2 || *interval < 1 || *interval > 86400 ||
        *eventArchive < -1 || *eventArchive > 2 || f.count() < 5) {
        m_core.log(QStringLiteral("logging settings refused: \"%1\"")
                       .arg(QString::fromLatin1(f.remainder(0).left(128))));
        out.append(m_core.loggingMessage(151));
        return;
    }
    CLoggingSettings l{*enabled, *dataArchive, *interval, *eventArchive,
                       f.remainder(4).trimmed().left(64)};
    // Commas and bars are turned into spaces, so the server text stays one field in the messages
    // built from it. An empty text is stored as "none".
    l.netAlertServer.replace(',', ' ').replace('|', ' ');
    if (l.netAlertServer.isEmpty())
        l.netAlertServer = "none";
    // A failed save still changes this run's logging; the next start has the old one.
    m_core.settings().logging = l;
    if (!m_core.settings().saveLogging(l))
        m_core.log(
            QStringLiteral("logging settings not written to %1").arg(m_core.settings().path));
    // The 152 goes to every registered console, the sender included, so the sender gets no
    // separate reply.
    m_core.broadcast(m_core.loggingMessage(152));
}

void CEngineSession::onValues(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.allValuesMessage());
}

void CEngineSession::onRanges(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    if (const auto v = variableArg(f))
        out.append(m_core.rangesMessage(*v));
}

void CEngineSession::onDefinitions(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.definitionsMessage());
}

void CEngineSession::onBatteryAge(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    // Only the exact text "Battery Age" in field 0, after trimming, is answered.
    if (f.text(0).trimmed() == "Battery Age")
        out.append(m_core.batteryAgeMessage());
}

void CEngineSession::onThresholds(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    if (const auto v = variableArg(f))
        out.append(m_core.thresholdsMessage(*v));
}

void CEngineSession::onSaveThresholds(const CWireFields& f, const QByteArray& rest,
                                      QList<QByteArray>& out)
{
    const auto v = variableArg(f);
    if (!v)
        return;
    CThresholds t;
    // The thresholds are the text after the first comma. With no comma, indexOf gives -1 and
    // mid(0) takes the whole rest.
    const qsizetype comma = rest.indexOf(',');
    // Stored only when the console may change settings, the text parses and the simulation accepts
    // the values.
    if (mayChange() && CEngineSettings::parseThresholdText(rest.mid(comma + 1), t) &&
        m_core.simulation().setThresholds(*v, t))
        m_core.settings().saveThresholds(*v, t);
    // The echo carries what the engine holds now, stored or not.
    out.append(m_core.thresholdsMessage(*v));
}

void CEngineSession::onStatus(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.statusMessage());
}

void CEngineSession::onDriver(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.driverMessage());
}

void CEngineSession::onContacts(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    // The contacts are read again first, so the reply shows what is stored at this moment.
    m_core.reloadContacts();
    out.append(m_core.contactsMessage());
}

void CEngineSession::onOutletConfig(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.outletConfigMessage());
}

void CEngineSession::onModel(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.modelMessage());
}

void CEngineSession::onLayout(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.layoutMessage());
}

void CEngineSession::onEventTable(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.eventTableMessage());
}

void CEngineSession::onCommand(const CWireFields&, const QByteArray& rest, QList<QByteArray>&)
{
    // By index with slot/value pairs (the command list's form) or by name; no answer.
    if (!mayChange()) {
        m_core.log(QStringLiteral("command refused: %1 may not act").arg(m_host));
        return;
    }
    // Requests longer than 4096 bytes are refused before any parsing.
    if (rest.size() > 4096) {
        m_core.log(QStringLiteral("command refused: %1 bytes").arg(rest.size()));
        return;
    }
    // A leading digit means the indexed form, which the catalog parses. Anything else, the empty
    // text included, is run by name. Both runs carry this session's id.
    if (!rest.isEmpty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        QByteArray error;
        if (const auto run = m_core.catalog().parseRequest(rest, &error))
            m_core.runCommand(*run, m_id);
        else
            m_core.log(QStringLiteral("command refused: %1").arg(QString::fromLatin1(error)));
        return;
    }
    m_core.runCommandNamed(rest, m_id);
}

void CEngineSession::onCommandList(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.catalog().listMessage());
}

void CEngineSession::onSchedule(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    // One 701 per entry; an empty schedule gets no reply at all.
    for (const wire::ScheduleFields& entry : m_core.schedule())
        out.append("701," + entry.text());
}

void CEngineSession::onScheduleAdd(const CWireFields&, const QByteArray& rest,
                                   QList<QByteArray>& out)
{
    const auto entry = wire::ScheduleFields::parse(wire::view(rest));
    // Refused when the console may not change settings, the entry does not parse or its action
    // cannot be scheduled. The refusal is logged only, with no answer.
    if (!mayChange() || !entry || !m_core.catalog().isSchedulable(entry->action)) {
        m_core.log(QStringLiteral("schedule entry refused: \"%1\"")
                       .arg(QString::fromLatin1(rest.left(128))));
        return;
    }
    // A duplicate is echoed to its sender but kept once.
    if (m_core.addScheduleEntry(*entry))
        m_core.broadcast("702," + entry->text());
    else
        out.append("702," + entry->text());
}

void CEngineSession::onScheduleRemove(const CWireFields&, const QByteArray& rest,
                                      QList<QByteArray>&)
{
    const auto entry = wire::ScheduleFields::parse(wire::view(rest));
    // Only a removal the core carries out is broadcast as 703; an unknown entry is logged and gets
    // no answer.
    if (!mayChange() || !entry || !m_core.removeScheduleEntry(*entry)) {
        m_core.log(QStringLiteral("schedule removal refused: \"%1\"")
                       .arg(QString::fromLatin1(rest.left(128))));
        return;
    }
    m_core.broadcast("703," + entry->text());
}

void CEngineSession::onShutdownClients(const CWireFields&, const QByteArray&,
                                       QList<QByteArray>& out)
{
    out.append(m_core.shutdownClientsMessage());
}

void CEngineSession::onActionKinds(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    // Depends on the host's monitor-only flag, not on that of the logged-in user.
    out.append(m_core.actionKindsMessage(m_monitorOnly));
}

void CEngineSession::onEventActions(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    const auto e = f.integer(0);
    // Indexes 0 to eventCount() - 1 are answered with code 1010; others get no reply.
    if (e && *e >= 0 && *e < m_core.simulation().eventCount())
        out.append(m_core.eventActionsMessage(1010, *e));
}

void CEngineSession::onOutletStatus(const CWireFields&, const QByteArray&, QList<QByteArray>& out)
{
    out.append(m_core.outletStatusMessage());
}

} // namespace gwserver

namespace gwserver {

// 380,kind,0: the names of the log files; 380,kind,1,name: a copy of one into the
// temp folder of the console of this installation (the local console's transport).
void CEngineSession::onLogFiles(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    const auto kind = f.integer(0);
    const auto copy = f.integer(1);
    // Only the data and event kinds are served.
    if (!kind || !copy || (*kind != CLogArchive::Data && *kind != CLogArchive::Event)) {
        m_core.log(QStringLiteral("log request refused: malformed"));
        return;
    }
    const CLogArchive& archive = m_core.logArchive();
    // A listing needs exactly two fields, and the names are joined with commas after 381.
    if (*copy == 0 && f.count() == 2) {
        out.append("381," + archive.names(*kind).join(QLatin1Char(',')).toLatin1());
        return;
    }
    // A copy needs exactly three fields: kind, 1 and name.
    if (*copy != 1 || f.count() != 3) {
        m_core.log(QStringLiteral("log request refused: malformed"));
        return;
    }
    const QString name = QString::fromLatin1(f.text(2));
    const QString source = archive.pathOf(*kind, name);
    const QString folder = m_core.consoleTempFolder();
    const QString target = folder + name;
    bool copied = false;
    // An empty path means the archive has no such file. The old copy is removed first, since
    // QFile::copy does not overwrite an existing file.
    if (!source.isEmpty() && QDir().mkpath(folder)) {
        QFile::remove(target);
        copied = QFile::copy(source, target);
    }
    if (!copied)
        m_core.log(QStringLiteral("log copy of \"%1\" refused").arg(name));
    out.append(copied ? QByteArray("381,1") : QByteArray("381,0"));
}

// 801,port,transfer,name,kind: connect to the console's port and send the file.
void CEngineSession::onSendLogFile(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    const auto port = f.integer(0);
    const auto number = f.integer(1);
    const auto kind = f.integer(3);
    // The four fields are port, transfer number, name and kind, and the port must lie from 1 to
    // 65535.
    if (!port || !number || !kind || f.count() != 4 || *port < 1 || *port > 65535) {
        m_core.log(QStringLiteral("transfer refused: malformed"));
        return;
    }
    // Every refusal is "803,<transfer>,0,<reason>".
    const QByteArray refusal = "803," + QByteArray::number(*number) + ",0,";
    const QString name = QString::fromLatin1(f.text(2));
    if (!CLogArchive::isLogFileName(name)) {
        out.append(refusal + "Invalid file name");
        return;
    }
    const QString path = m_core.logArchive().pathOf(*kind, name);
    if (path.isEmpty()) {
        out.append(refusal + "File not found");
        return;
    }
    // The starter returns an empty reason when the transfer has begun; the success then sends no
    // reply here. Without a starter the request is refused.
    const QString reason = m_startTransfer ? m_startTransfer(quint16(*port), path)
                                           : QStringLiteral("Transfers need a socket connection");
    if (!reason.isEmpty())
        out.append(refusal + reason.toLatin1());
}

// The console's 803 ends a transfer; the engine confirms it.
void CEngineSession::onTransferEnd(const CWireFields& f, const QByteArray&, QList<QByteArray>& out)
{
    const auto number = f.integer(0);
    // The transfer number and at least three fields are needed.
    if (!number || f.count() < 3) {
        m_core.log(QStringLiteral("transfer end refused: malformed"));
        return;
    }
    // The text from field 2 on, at most 256 bytes, is echoed with bars turned into spaces, as
    // "803,<transfer>,1,<text>".
    QByteArray text = f.remainder(2).left(256);
    text.replace('|', ' ');
    out.append("803," + QByteArray::number(*number) + ",1," + text);
}

} // namespace gwserver
