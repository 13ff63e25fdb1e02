/*
 * Carries out the actions enabled for UPS events, timed on the simulation's clock. eventChanged
 * drops whatever the event still has waiting; schedule then queues set-side actions in m_pending
 * with their delays, while clear-side actions run at once. tick fires queued entries whose time or
 * battery-capacity threshold has been reached, and requeues repeating broadcasts and pages. Each
 * action reaches its sink through carryOut or carryOutOutlet, and every outcome, refusals
 * included, passes through record into the engine log and the action log file. Commands and mails
 * finish asynchronously and share the m_busy count, which caps them at kMaxRunning.
 */
#include "standins/engine/actionrunner.h"

#include "platform/profile/profilefile.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/eventactionstore.h"
#include "standins/engine/smtpmail.h"
#include "standins/engine/snmptrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>

#include <syslog.h>

namespace gwserver {

namespace {

// Checked against m_busy before a command or mail starts; a request over the cap is recorded as
// refused, not queued for later.
constexpr int kMaxRunning = 16; // commands and mails at once
// Index into the simulation's numbers that tick reads to compare against the percentage thresholds
// of outlet entries.
constexpr int kBatteryCapacity = 9;

// A time limit as people read it: "300 ms", "2 s", "1.5 s".
QString durationText(int ms)
{
    // Below a second the milliseconds are shown as they are; otherwise as seconds with any
    // fraction, so 1500 gives "1.5 s" and 60000 gives "60 s".
    return ms < 1000 ? QStringLiteral("%1 ms").arg(ms)
                     : QStringLiteral("%1 s").arg(QString::number(ms / 1000.0));
}

QString stateText(bool set)
{
    return set ? QStringLiteral("set") : QStringLiteral("cleared");
}

// Appends one line plus a newline, creating the file's directories first. Returns true only when
// every byte went out, so a 10-byte line must write 11. An empty path counts as a failure, not a
// skip.
bool appendLine(const QString& path, const QByteArray& line)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(line + '\n') == line.size() + 1;
}

} // namespace

// Reads each path from [Actions]; an empty or absent value gives the default under logDir or
// commandDir. Syslog defaults to 1, and any nonzero value turns it on. The two timeouts are not
// read here and keep the struct's values.
CActionSinks CActionSinks::load(const QString& iniPath, const QString& logDir,
                                const QString& commandDir)
{
    CActionSinks s;
    const platform::ProfileFile file(iniPath);
    const QString actions = QStringLiteral("Actions");
    auto path = [&](const char* key, const QString& fallback) {
        const QString value = file.readString(actions, QLatin1String(key));
        return value.isEmpty() ? fallback : value;
    };
    s.actionLog = path("ActionLog", QDir(logDir).filePath(QStringLiteral("actions.log")));
    s.osEventLog = path("OsEventLog", QDir(logDir).filePath(QStringLiteral("oseventlog.txt")));
    s.pagingLog = path("PagingLog", QDir(logDir).filePath(QStringLiteral("paging.log")));
    s.commandDirectory = path("CommandDirectory", commandDir);
    s.syslog = file.readInt(actions, QStringLiteral("Syslog"), 1) != 0;
    return s;
}

CActionRunner::CActionRunner(CEngineCore& core, CActionSinks sinks, QObject* parent)
    : QObject(parent), m_core(core), m_sinks(std::move(sinks))
{
    // openlog runs only when syslog output is wanted; the destructor's closelog is guarded by the
    // same flag, so the two stay paired.
    if (m_sinks.syslog)
        openlog("gwserver", LOG_PID, LOG_USER);
}

CActionRunner::~CActionRunner()
{
    if (m_sinks.syslog)
        closelog();
}

// The event's own text for the side that changed. It serves as broadcast text, mail subject,
// fallback mail body, trap text and OS log line.
QByteArray CActionRunner::messageOf(int event, bool set) const
{
    const CEventDef& def = m_core.simulation().event(event);
    return set ? def.setMessage : def.clearedMessage;
}

// Delays are added to simulated seconds in schedule. SNMP, the OS event log and any kind not
// listed get 0, so they fire at the next tick after the set.
int CActionRunner::delayOf(int event, quint32 kind) const
{
    const CEventActionSettings& s = m_core.actions().at(event);
    switch (kind) {
    case Kind::Broadcast:
        return s.broadcastDelay;
    case Kind::Paging:
        return s.pagingDelay;
    case Kind::Execute:
        return s.executeDelay;
    case Kind::Email:
        return s.emailDelay;
    case Kind::OsShutdown:
        return s.osShutdownDelay;
    case Kind::UpsShutdown:
        return s.upsShutdownDelay;
    case Kind::RemoteShutdown:
        return s.remoteShutdownDelay;
    default:
        return 0;
    }
}

// Only broadcasts and pages repeat. Zero, or any setting not above zero, means one shot, since
// tick requeues only when the interval is positive.
int CActionRunner::intervalOf(int event, quint32 kind) const
{
    const CEventActionSettings& s = m_core.actions().at(event);
    return kind == Kind::Broadcast ? s.broadcastInterval
           : kind == Kind::Paging  ? s.pagingInterval
                                   : 0;
}

void CActionRunner::eventChanged(int event, bool set, double now)
{
    m_now = now;
    // The clock is noted even for an out-of-range event, so m_now stays current for trap
    // timestamps; such events are then ignored.
    if (event < 0 || event >= m_core.simulation().eventCount())
        return;
    // What the set side still has waiting is cancelled by either change.
    m_pending.removeIf([event](const Pending& p) { return p.event == event; });
    // Removing first means a repeated set restarts every delay. It also stops any repeating
    // broadcast or page, whose next round is itself a pending entry, and drops outlet entries
    // still waiting on a capacity threshold.
    schedule(event, set, now);
}

void CActionRunner::schedule(int event, bool set, double now)
{
    // A kind runs only when both the event and the global settings enable it.
    const quint32 kinds =
        m_core.simulation().event(event).actionFlags & m_core.settings().globalActionKinds;
    // Tests each bit from 1 up to Kind::OsEventLog; outlet control is handled after the loop from
    // its own entry lists. On set each kind waits for its delay; on clear it runs immediately with
    // the cleared text.
    for (quint32 kind = 1; kind <= Kind::OsEventLog; kind <<= 1) {
        if (!(kinds & kind))
            continue;
        if (set)
            m_pending.append({now + delayOf(event, kind), event, kind});
        else
            carryOut(event, kind, false);
    }
    if (!(kinds & Kind::Outlet))
        return;
    const CEventActionSettings& s = m_core.actions().at(event);
    // Unlike the other kinds, outlet entries are queued for both sides, taken from the set list or
    // the clear list.
    const QList<QByteArray>& entries = set ? s.outletSet : s.outletClear;
    for (int k = 0; k < entries.size(); ++k) {
        const QByteArray& e = entries[k];
        // An entry is a sign, a number and a trailing unit, so it needs at least three bytes;
        // shorter ones are skipped.
        if (e.size() < 3)
            continue;
        // The entry's position in the list is the index of the outlet it controls.
        Pending p{now, event, Kind::Outlet, k};
        // Any first byte other than '+' means turn off.
        p.turnOn = e[0] == '+';
        // The number sits between the sign and the last byte, so "-120s" gives 120. Text that is
        // not a number reads as 0.
        const int value = e.mid(1, e.size() - 2).toInt();
        // A '%' entry waits on battery capacity, not time: "+30%" fires once capacity rises above
        // 30, and "-20%" once it falls below 20. Any other entry fires value seconds after now.
        if (e.endsWith('%')) {
            p.capacity = value;
            p.below = !p.turnOn;
        } else {
            p.at = now + value;
        }
        m_pending.append(p);
    }
}

void CActionRunner::tick(double now)
{
    m_now = now;
    // Read once per tick, so every threshold entry is judged against the same value.
    const double capacity = m_core.simulation().number(kBatteryCapacity);
    QList<Pending> due;
    // Due entries are taken out before any of them runs, so repeats appended below cannot fire in
    // this same tick.
    m_pending.removeIf([&](const Pending& p) {
        // A capacity entry ignores its time field entirely, so a threshold that has already been
        // passed fires at the first tick.
        const bool ready = p.capacity >= 0
                               ? (p.below ? capacity < p.capacity : capacity > p.capacity)
                               : p.at <= now;
        if (ready)
            due.append(p);
        return ready;
    });
    for (const Pending& p : due) {
        // Outlet entries fire once and are never requeued.
        if (p.kind == Kind::Outlet) {
            carryOutOutlet(p);
            continue;
        }
        carryOut(p.event, p.kind, true);
        // Broadcasts and pages repeat while the event stays set.
        if (const int interval = intervalOf(p.event, p.kind); interval > 0)
            m_pending.append({now + interval, p.event, p.kind});
    }
}

void CActionRunner::carryOutOutlet(const Pending& p)
{
    const auto& outlets = m_core.simulation().outlets();
    // p.outlet comes from the entry's position, so when an event lists more entries than the
    // simulation has outlets, the extras are refused here.
    if (p.outlet >= outlets.size()) {
        record(QStringLiteral("outlet control"), p.event, true,
               QStringLiteral("refused: no outlet %1").arg(p.outlet));
        return;
    }
    const QByteArray command = "Turn Outlet " + outlets[p.outlet].id + (p.turnOn ? " On" : " Off");
    // Through the engine's own commands, so a real UPS's outlet is switched (and its
    // answer written down) as from a console.
    const bool done = m_core.runCommandNamed(command);
    record(QStringLiteral("outlet control"), p.event, true,
           (done ? QStringLiteral("done: ") : QStringLiteral("refused: ")) +
               QString::fromLatin1(command));
}

void CActionRunner::carryOut(int event, quint32 kind, bool set)
{
    const CEventActionSettings& s = m_core.actions().at(event);
    switch (kind) {
    case Kind::Broadcast:
        // The broadcast text is the event's message for the side that changed, prefixed with 650,0
        // and this computer's name.
        m_core.broadcast("650,0," + m_core.computerName() + ',' + messageOf(event, set));
        record(QStringLiteral("broadcast"), event, set, QStringLiteral("sent to every console"));
        break;
    case Kind::Paging:
        // Pages use the configured page text, not the event message; page writes "0" when that
        // text is empty.
        page(event, set, set ? s.pagingSetMessage : s.pagingClearMessage);
        break;
    case Kind::Execute:
        runCommand(event, set, set ? s.executeSetFile : s.executeClearFile);
        break;
    case Kind::Email: {
        const QByteArray body = set ? s.emailSetMessage : s.emailClearMessage;
        // An empty configured body falls back to the event's message.
        sendMail(event, set, s.emailRecipient, body.isEmpty() ? messageOf(event, set) : body);
        break;
    }
    case Kind::Snmp:
        sendTraps(event, set);
        break;
    case Kind::OsEventLog:
        writeOsLog(event, set);
        break;
    case Kind::OsShutdown:
    case Kind::UpsShutdown:
    case Kind::RemoteShutdown:
        // Shutdown kinds are only recorded, and only on set; a clear produces no line.
        if (set) {
            const QString what = kind == Kind::OsShutdown
                                     ? QStringLiteral("operating system shutdown")
                                 : kind == Kind::UpsShutdown ? QStringLiteral("UPS shutdown")
                                                             : QStringLiteral("remote shutdown");
            record(what, event, set, QStringLiteral("simulated: nothing is shut down"));
        }
        break;
    default:
        break;
    }
}

void CActionRunner::record(const QString& what, int event, bool set, const QString& outcome)
{
    // Lines read like "<time> event 5 set: broadcast: sent to every console".
    const QString line = QStringLiteral("%1 event %2 %3: %4: %5")
                             .arg(m_core.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                             .arg(event)
                             .arg(stateText(set), what, outcome);
    m_core.log(QStringLiteral("action: ") + line);
    // A failed file write is only noted in the engine log; the action itself is not affected.
    if (!appendLine(m_sinks.actionLog, line.toUtf8()))
        m_core.log(QStringLiteral("action log %1 not written").arg(m_sinks.actionLog));
}

void CActionRunner::endOne()
{
    // Called once for each command or mail that counted itself into m_busy, from its completion or
    // failure callback.
    --m_busy;
}

void CActionRunner::runCommand(int event, bool set, const QByteArray& file)
{
    // The label keeps at most 64 bytes of the file name, so long names do not flood the logs.
    const QString what =
        QStringLiteral("execute command \"%1\"").arg(QString::fromLatin1(file.left(64)));
    if (file.isEmpty())
        return record(what, event, set, QStringLiteral("refused: no file to execute"));
    // Only a bare name inside commandDirectory may run: any slash, backslash or ".." is refused
    // before the file is looked up.
    if (file.contains('/') || file.contains("..") || file.contains('\\'))
        return record(what, event, set, QStringLiteral("refused: not a plain file name"));
    const QFileInfo info(QDir(m_sinks.commandDirectory).filePath(QString::fromLatin1(file)));
    if (!info.isFile())
        return record(what, event, set,
                      QStringLiteral("refused: no such file in ") + m_sinks.commandDirectory);
    if (!info.isExecutable())
        return record(what, event, set, QStringLiteral("refused: not executable"));
    if (m_busy >= kMaxRunning)
        return record(what, event, set, QStringLiteral("refused: too many running"));

    auto* process = new QProcess(this);
    process->setProgram(info.absoluteFilePath());
    process->setWorkingDirectory(m_sinks.commandDirectory);
    // Standard output is discarded and standard error goes to this server's own, so nothing the
    // command prints reaches the action log.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // The command inherits the server's environment plus the event number, "set" or "cleared", and
    // the event text.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GW_EVENT"), QString::number(event));
    env.insert(QStringLiteral("GW_EVENT_STATE"), stateText(set));
    env.insert(QStringLiteral("GW_EVENT_MESSAGE"), QString::fromLatin1(messageOf(event, set)));
    process->setProcessEnvironment(env);
    // Parented to the process, so it is deleted along with it. On timeout it kills the command,
    // which then finishes as a crash.
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [process] { process->kill(); });
    connect(process, &QProcess::finished, this,
            [this, process, limit, what, event, set](int code, QProcess::ExitStatus status) {
                // The timer stops being active only once it has fired. A crash exit with a spent
                // timer is therefore read as the time limit's kill, not as the command's own
                // crash.
                const bool killed = !limit->isActive() && status == QProcess::CrashExit;
                limit->stop();
                record(what, event, set,
                       killed ? QStringLiteral("failed: killed after ") +
                                    durationText(m_sinks.commandTimeoutMs)
                       : status == QProcess::CrashExit
                           ? QStringLiteral("failed: crashed")
                           : QStringLiteral("ran, exit code %1").arg(code));
                process->deleteLater();
                endOne();
            });
    connect(process, &QProcess::errorOccurred, this,
            [this, process, what, event, set](QProcess::ProcessError error) {
                // Only a failure to start is handled here, because then finished is not emitted.
                // Other errors are followed by finished, which records the outcome and releases
                // the slot.
                if (error != QProcess::FailedToStart)
                    return;
                record(what, event, set, QStringLiteral("failed: ") + process->errorString());
                process->deleteLater();
                endOne();
            });
    // Counted before start, so the failure handler's endOne always has a matching increment.
    ++m_busy;
    limit->start(m_sinks.commandTimeoutMs);
    process->start();
    record(what, event, set, QStringLiteral("started"));
}

void CActionRunner::sendMail(int event, bool set, const QByteArray& recipient,
                             const QByteArray& body)
{
    const QString what = QStringLiteral("email");
    const CNotificationSettings& settings = m_core.notifications();
    // The event's own recipient wins; the notification default is used otherwise.
    const QByteArray to = recipient.isEmpty() ? settings.mailTo() : recipient;
    if (settings.mailServer().isEmpty() || to.isEmpty())
        return record(what, event, set, QStringLiteral("refused: no mail server or recipient"));
    if (m_busy >= kMaxRunning)
        return record(what, event, set, QStringLiteral("refused: too many running"));
    // CR and LF become spaces, so no value can start a new header line or end the headers early.
    auto clean = [](QByteArray t) { return t.replace('\r', ' ').replace('\n', ' '); };
    const QByteArray sender = settings.mailFrom();
    CMailMessage mail;
    // A sender without '@' is used only as the display name. The address then becomes gwserver@
    // plus the lowercased computer name, so "Ops" on HOST gives "From: Ops <gwserver@host>".
    mail.from =
        clean(sender.contains('@') ? sender : "gwserver@" + m_core.computerName().toLower());
    mail.to = clean(to);
    // Headers, a blank line, the body, then the UPS and Time lines, each ended with CRLF.
    mail.text = "From: " + clean(sender) + " <" + mail.from + ">\r\nTo: <" + mail.to +
                ">\r\nSubject: " + clean(messageOf(event, set)) + "\r\n\r\n" + clean(body) +
                "\r\nUPS: " + clean(m_core.simulation().wireValue(17)) + "\r\nTime: " +
                m_core.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1() + "\r\n";
    // Counted before the mail is handed over; the completion callback records the outcome and
    // calls endOne.
    ++m_busy;
    new CSmtpMail(
        settings.mailServer(), mail, m_sinks.mailTimeoutMs,
        [this, what, event, set, to](const QString& outcome) {
            record(what, event, set,
                   QStringLiteral("to %1 %2").arg(QString::fromLatin1(to), outcome));
            endOne();
        },
        this);
}

void CActionRunner::sendTraps(int event, bool set)
{
    bool any = false;
    for (const CTrapDestination& d : m_core.notifications().trapDestinations()) {
        if (d.host.isEmpty())
            continue;
        any = true;
        // Each packet gets the next request number. The timestamp is hundredths of the simulated
        // second, so an m_now of 12.5 gives 1250.
        const QByteArray packet = snmpTrapPacket(d.community, m_trapRequest++, quint32(m_now * 100),
                                                 event, set, messageOf(event, set));
        // A port that is not a number becomes 0.
        const quint16 port = quint16(d.port.toUInt());
        const QString host = QString::fromLatin1(d.host);
        const QString to = QStringLiteral("%1:%2").arg(host).arg(port);
        // A literal address is sent at once; anything else is treated as a host name.
        if (const QHostAddress address(host); !address.isNull()) {
            sendTrap(event, set, address, port, packet, to);
            continue;
        }
        // A name is looked up without waiting; the clock goes on meanwhile.
        QHostInfo::lookupHost(host, this, [=, this](const QHostInfo& info) {
            // The first IPv4 address, as receivers commonly listen there; else the first one.
            QHostAddress address;
            // For the list [IPv6 a, IPv4 b, IPv4 c], the first pick a is replaced by b and c is
            // ignored. An empty result leaves a null address, which sendTrap records as failed.
            for (const QHostAddress& a : info.addresses())
                if (address.isNull() || (a.protocol() == QAbstractSocket::IPv4Protocol &&
                                         address.protocol() != QAbstractSocket::IPv4Protocol))
                    address = a;
            sendTrap(event, set, address, port, packet, to);
        });
    }
    // Only reached when no destination has a host. A destination whose send fails is recorded by
    // sendTrap instead.
    if (!any)
        record(QStringLiteral("SNMP trap"), event, set, QStringLiteral("refused: no destination"));
}

void CActionRunner::sendTrap(int event, bool set, const QHostAddress& address, quint16 port,
                             const QByteArray& packet, const QString& to)
{
    // A fresh unbound socket for each datagram; success means the whole packet was written.
    QUdpSocket socket;
    const bool sent =
        !address.isNull() && socket.writeDatagram(packet, address, port) == packet.size();
    record(QStringLiteral("SNMP trap"), event, set,
           (sent ? QStringLiteral("sent to ")
            : address.isNull()
                ? QStringLiteral("failed: no address for ")
                : QStringLiteral("failed: ") + socket.errorString() + QStringLiteral(" to ")) +
               to);
}

void CActionRunner::writeOsLog(int event, bool set)
{
    // The file line is the time, the computer name and the event text, separated by spaces.
    const QByteArray line =
        m_core.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1() + ' ' +
        m_core.computerName() + ' ' + messageOf(event, set);
    const bool written = appendLine(m_sinks.osEventLog, line);
    if (m_sinks.syslog)
        ::syslog(LOG_NOTICE, "%s", messageOf(event, set).constData());
    // The outcome reflects the file write only, not syslog.
    record(QStringLiteral("OS event log"), event, set,
           written ? QStringLiteral("written") : QStringLiteral("failed: ") + m_sinks.osEventLog);
}

void CActionRunner::page(int event, bool set, const QByteArray& message)
{
    const CNotificationSettings& settings = m_core.notifications();
    bool any = false;
    // Recipient slots 1 and 2 are tried in turn; each named recipient gets its own line and its
    // own record.
    for (int k = 1; k <= 2; ++k) {
        const QByteArray name = settings.chosenRecipient(k);
        if (name.isEmpty())
            continue;
        any = true;
        const CPagingRecipient* r = settings.recipient(name);
        if (!r) {
            record(QStringLiteral("page"), event, set,
                   QStringLiteral("refused: no recipient %1 in [Recipients]")
                       .arg(QString::fromLatin1(name)));
            continue;
        }
        // Written as the time, name, pager, pin and the message, or "0" when the message is empty.
        const QByteArray line =
            m_core.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1() + ' ' +
            r->name + " pager=" + r->pager + " pin=" + r->pin + ' ' +
            (message.isEmpty() ? QByteArray("0") : message);
        const bool written = appendLine(m_sinks.pagingLog, line);
        record(QStringLiteral("page"), event, set,
               QStringLiteral("%1 %2 at %3")
                   .arg(written ? QStringLiteral("paged") : QStringLiteral("failed"),
                        QString::fromLatin1(r->name), QString::fromLatin1(r->pager)));
    }
    // Only when neither slot names a recipient; an unknown name has already been recorded as
    // refused above.
    if (!any)
        record(QStringLiteral("page"), event, set, QStringLiteral("refused: no recipient"));
}

} // namespace gwserver
