// The engine's commands and its shutdown clients.
#include "standins/engine/enginecore.h"

#include <QSet>

namespace gwserver {

namespace {

// The first space-separated word of text as an integer, else 0: "2 Server" gives 2, while "Outlet
// 2" and empty text give 0.
int leadingNumber(const QByteArray& text)
{
    bool ok = false;
    const int value = text.split(' ').value(0).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CCommandCatalog CEngineCore::catalog() const
{
    // Built from the simulated date, so date defaults follow the simulated clock; the source then
    // narrows it before anyone sees it.
    CCommandCatalog offered(m_simulation, now().date());
    m_source->narrowCommands(offered);
    return offered;
}

void CEngineCore::log(const QString& text) const
{
    if (m_log)
        m_log(text);
}

void CEngineCore::commandDone(const QByteArray& name, const QByteArray& refusal, quint64 origin)
{
    // An empty refusal means the command was carried out; either way it goes to the engine log and
    // the command log, which is flushed at once.
    const QByteArray outcome = refusal.isEmpty() ? "carried out" : "refused by the UPS: " + refusal;
    log(QStringLiteral("command \"%1\" %2")
            .arg(QString::fromLatin1(name), QString::fromLatin1(outcome)));
    m_logs.command(now(), name, outcome, m_settings.logging);
    m_logs.flush();
    // The console that asked learns why nothing happened; the others were not waiting.
    if (!refusal.isEmpty() && origin != 0 && m_sendTo)
        m_sendTo("650,0," + m_computerName + ",Command " + name + " refused by the UPS of " +
                     m_computerName + ": " + refusal,
                 origin);
}

CUpsSource::Outcome CEngineCore::outcomeOf(const QByteArray& name, quint64 origin)
{
    // The callback captures this engine with the command's name and origin and reports through
    // commandDone whenever the source answers.
    return [this, name, origin](const QByteArray& refusal) { commandDone(name, refusal, origin); };
}

void CEngineCore::runCommand(const CCommandRun& run, quint64 origin)
{
    const QList<QByteArray>& v = run.values;
    // Named from the whole list: a run may come from before the UPS took a command back.
    const CCommandCatalog all(m_simulation, now().date());
    const CCommandDef* def = all.find(run.command);
    const QByteArray name = def ? def->name : QByteArray::number(run.command);
    log(QStringLiteral("command \"%1\" %2")
            .arg(QString::fromLatin1(name), QString::fromLatin1(v.join(' '))));
    // The UPS's own commands are written down once the UPS has answered.
    if (m_source->runCommand(run, outcomeOf(name, origin)))
        return;
    // Reached only when the source did not take the command: the simulation carries it out, and it
    // is written down as done at once, before its effects.
    commandDone(name, {}, origin);
    switch (run.command) {
    case kSelfTest:
        m_simulation.startSelfTest();
        break;
    case kCalibration:
        m_simulation.startCalibration();
        break;
    case kOsShutdown: {
        // The first value is the delay in seconds; the warning is broadcast now and the simulated
        // shutdown logged after the delay, or immediately for 0 or less.
        const int period = v.value(0).toInt();
        broadcast("650,0," + m_computerName + ",Operating System Shutdown in " +
                  QByteArray::number(period) + " seconds");
        after(period, [this] { log(QStringLiteral("operating system shutdown (simulated)")); });
        break;
    }
    case kUpsShutdown:
        // True is passed only when the second value is exactly "When Utility Returns"; any other
        // text gives false.
        m_simulation.startShutdown(v.value(0).toInt(), v.value(1) == "When Utility Returns");
        break;
    case kOutletOn:
    case kOutletOff: {
        // A first value "2 Server" gives "Turn Outlet 2 On"; it runs after the second value's
        // seconds, going to the source first and to the simulation only when the source declines,
        // and status is published only if one of them accepted it.
        const QByteArray command = "Turn Outlet " + QByteArray::number(leadingNumber(v.value(0))) +
                                   (run.command == kOutletOn ? " On" : " Off");
        after(v.value(1).toInt(), [this, command, origin] {
            if (m_source->outletCommand(command, outcomeOf(command, origin)) ||
                m_simulation.outletCommand(command))
                publishStatus();
        });
        break;
    }
    case kOutletCycle:
        m_simulation.cycleOutlet(leadingNumber(v.value(0)), v.value(1).toInt());
        break;
    case kSetSensitivity: {
        // Text other than the three names gives -1; what is saved is the sensitivity the
        // simulation reports afterwards, not this index.
        const int index = QByteArrayList{"Low", "Medium", "High"}.indexOf(v.value(0));
        m_simulation.setSensitivity(index);
        m_settings.saveValue(QStringLiteral("Simulation"), QStringLiteral("Sensitivity"),
                             QString::number(m_simulation.sensitivity()));
        break;
    }
    case kSetTransferLow:
        m_simulation.setTransferLow(v.value(0).toDouble());
        // The text is saved as received, as the battery date (yyyyMMdd) is below.
        m_settings.saveValue(QStringLiteral("Simulation"), QStringLiteral("TransferLow"),
                             QString::fromLatin1(v.value(0)));
        break;
    case kSetBatteryDate:
        m_simulation.setBatteryDate(
            QDate::fromString(QString::fromLatin1(v.value(0)), QStringLiteral("yyyyMMdd")));
        m_settings.saveValue(QStringLiteral("Simulation"), QStringLiteral("BatteryDate"),
                             QString::fromLatin1(v.value(0)));
        break;
    case kSetUpsName:
        m_simulation.setUpsName(v.value(0));
        // The saved name is read back from the simulation rather than copied from the request.
        m_settings.saveValue(QStringLiteral("UPS"), QStringLiteral("Name"),
                             QString::fromLatin1(m_simulation.upsName()));
        break;
    case kTestAlarm:
        broadcast("650,0," + m_computerName + ",Test Alarm");
        break;
    default:
        break;
    }
}

bool CEngineCore::runCommandNamed(const QByteArray& name, quint64 origin)
{
    // An outlet command is tried at the source, then at the simulation, and only then is the name
    // read as a catalog command with its defaults; false comes only when that parse fails.
    if (m_source->outletCommand(name, outcomeOf(name, origin))) {
        log(QStringLiteral("command \"%1\" sent to the UPS").arg(QString::fromLatin1(name)));
        return true;
    }
    if (m_simulation.outletCommand(name)) {
        log(QStringLiteral("command \"%1\"").arg(QString::fromLatin1(name)));
        publishStatus();
        return true;
    }
    QByteArray error;
    const std::optional<CCommandRun> run = catalog().parseRequest(name, &error);
    if (!run) {
        log(QStringLiteral("command refused: %1").arg(QString::fromLatin1(error)));
        return false;
    }
    runCommand(*run, origin);
    return true;
}

QByteArray CEngineCore::shutdownClientsMessage() const
{
    // Static clients come first, then those registered now: static "a" and registered "b" give
    // "121,a,b"; none at all gives just "121".
    QList<QByteArray> names = m_settings.staticShutdownClients;
    for (const QString& name : m_shutdownClients)
        names.append(name.toLatin1());
    return names.isEmpty() ? QByteArray("121") : "121," + names.join(',');
}

} // namespace gwserver
