#include "shell/consolesettings.h"

#include "shell/languagetable.h"
#include "platform/system/decimal.h"

#include <QFile>

namespace {

const QString kApplication = QStringLiteral("Application");
const QString kSystemList = QStringLiteral("System List");

QString key(const char* format, int index)
{
    return QString::asprintf(format, index);
}

} // namespace

bool ConsoleSettings::readApplication(ApplicationSettings& out) const
{
    QFile file(m_file.path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool found = false;
    while (!file.atEnd()) {
        if (file.readLine().contains("[Application]")) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.startsWith('['))
            break;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString name = QString::fromUtf8(line.left(eq));
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        auto is = [&](const char* k) {
            return name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
        };
        const int number = platform::leadingInt(value);
        if (is("Language"))
            out.display.language = value.left(2);
        else if (is("Server Name"))
            out.systemName = value;
        else if (is("24 Hr"))
            out.display.use24Hour = number;
        else if (is("Date Format"))
            out.display.dateFormat = number;
        else if (is("Popup System Events"))
            out.display.popupSystemEvents = number;
        else if (is("Popup Threshold Events"))
            out.display.popupThresholdEvents = number;
    }
    return true;
}

bool ConsoleSettings::readApplicationSettings(ApplicationSettings& out, LanguageTable& language,
                                              const QString& computerName) const
{
    out = ApplicationSettings{};
    out.systemName = computerName;
    if (!readApplication(out))
        return false;
    language.load(out.display.language);
    out.connectPort = connectPortOf(out.systemName);
    return true;
}

int ConsoleSettings::connectPortOf(const QString& system) const
{
    if (system.isEmpty())
        return 0;
    return m_file.readInt(system, QStringLiteral("Connect Port"), 0);
}

void ConsoleSettings::saveLastSystem(const QString& system, int port)
{
    m_file.writeString(kApplication, QStringLiteral("Server Name"), system);
    m_file.writeInt(system, QStringLiteral("Connect Port"), port);
}

DriverInfo ConsoleSettings::driverOf(const QString& system) const
{
    if (system.isEmpty())
        return {};
    return {m_file.readString(system, QStringLiteral("Driver Name")),
            m_file.readString(system, QStringLiteral("Driver Version"))};
}

void ConsoleSettings::readSummaryLayout(const QString& system, const DriverInfo& driver,
                                        const VariableNames& variables, bool reset,
                                        SummaryLayout& layout) const
{
    if (reset)
        layout = SummaryLayout{};
    if (system.isEmpty())
        return;
    const DriverInfo stored = driverOf(system);
    if (stored.name != driver.name || stored.version != driver.version)
        return;
    auto variableOf = [&](const QString& k) {
        const QString name = m_file.readString(system, k);
        return name.isEmpty() || !variables.numberOf ? -1 : variables.numberOf(name);
    };
    auto readBound = [&](const QString& k, bool& known, double& value) {
        const QString text = m_file.readString(system, k);
        if (text.isEmpty())
            return;
        known = true;
        value = text.trimmed().toDouble(); // not a number reads as 0
    };
    for (int m = 0; m < 4; ++m) {
        SummaryLayout::Meter& meter = layout.meters[m];
        meter.variable = variableOf(key("Meter%d", m + 1));
        readBound(key("Meter%dMin", m + 1), meter.minimumKnown, meter.minimum);
        readBound(key("Meter%dMax", m + 1), meter.maximumKnown, meter.maximum);
    }
    for (int t = 0; t < 7; ++t)
        layout.textLines[t] = variableOf(key("Text%d", t + 1));
}

void ConsoleSettings::saveSummaryLayout(const QString& system, const DriverInfo& driver,
                                        const VariableNames& variables, const SummaryLayout& layout)
{
    if (system.isEmpty())
        return;
    auto nameOf = [&](int variable) {
        return variable < 0 || !variables.nameOf ? QString() : variables.nameOf(variable);
    };
    auto bound = [](bool known, double value) {
        return known ? QString::number(qint64(value)) : QString();
    };
    m_file.writeString(system, QStringLiteral("Driver Name"), driver.name);
    m_file.writeString(system, QStringLiteral("Driver Version"), driver.version);
    for (int m = 0; m < 4; ++m) {
        const SummaryLayout::Meter& meter = layout.meters[m];
        m_file.writeString(system, key("Meter%d", m + 1), nameOf(meter.variable));
        m_file.writeString(system, key("Meter%dMin", m + 1),
                           bound(meter.minimumKnown, meter.minimum));
        m_file.writeString(system, key("Meter%dMax", m + 1),
                           bound(meter.maximumKnown, meter.maximum));
    }
    for (int t = 0; t < 7; ++t)
        m_file.writeString(system, key("Text%d", t + 1), nameOf(layout.textLines[t]));
}

int ConsoleSettings::meterType()
{
    const int type = m_file.readInt(QStringLiteral("Display"), QStringLiteral("Summary"), 0);
    if (type >= 1 && type <= 3)
        return type;
    // Absent, 0 or a value no meter page exists for: fall back to the first page.
    saveMeterType(1);
    return 1;
}

void ConsoleSettings::saveMeterType(int type)
{
    m_file.writeInt(QStringLiteral("Display"), QStringLiteral("Summary"), type);
}

void ConsoleSettings::addSystem(const QString& name, const QString& description)
{
    int index = 0;
    for (;; ++index) {
        const QString existing = m_file.readString(kSystemList, key("Server%d", index));
        if (existing.isEmpty())
            break;
        if (existing == name)
            return;
    }
    m_file.writeString(kSystemList, key("Server%d", index), name);
    m_file.writeString(kSystemList, key("Desc%d", index), description);
}

QStringList ConsoleSettings::systemNames() const
{
    QStringList names;
    for (int index = 0;; ++index) {
        const QString name = m_file.readString(kSystemList, key("Server%d", index));
        if (name.isEmpty())
            return names;
        names << name;
    }
}

QString ConsoleSettings::systemDescription(int index) const
{
    return m_file.readString(kSystemList, key("Desc%d", index));
}

void ConsoleSettings::saveSystemList(const QList<SystemListRow>& rows)
{
    m_file.removeSection(kSystemList);
    for (int i = 0; i < rows.size(); ++i) {
        const SystemListRow& row = rows[i];
        m_file.writeString(kSystemList, key("Server%d", i), row.name.left(512));
        m_file.writeString(kSystemList, key("Desc%d", i), row.description.left(512));
        if (!row.name.trimmed().isEmpty())
            m_file.writeString(row.name, QStringLiteral("Connect Port"), row.port.left(10));
    }
}

QStringList ConsoleSettings::selectableSystems(const QString& currentSystem,
                                               const QString& computerName)
{
    if (!currentSystem.isEmpty())
        addSystem(currentSystem, QString());
    addSystem(computerName, QString());
    return systemNames();
}

DisplayChanges ConsoleSettings::saveDisplayOptions(DisplaySettings& current,
                                                   const DisplaySettings& wanted,
                                                   LanguageTable& language)
{
    DisplayChanges changes;
    if (wanted.language.left(2) != current.language) {
        language.load(wanted.language.left(2));
        if (language.code() != current.language) {
            current.language = language.code();
            m_file.writeString(kApplication, QStringLiteral("Language"), current.language);
            changes.languageChanged = true;
            changes.pageNeedsRebuild = true;
        }
    }
    auto save = [&](int& now, int want, const char* k, bool rebuild) {
        if (now == want)
            return;
        now = want;
        m_file.writeInt(kApplication, QLatin1String(k), want);
        changes.pageNeedsRebuild = changes.pageNeedsRebuild || rebuild;
    };
    save(current.dateFormat, wanted.dateFormat, "Date Format", true);
    save(current.use24Hour, wanted.use24Hour, "24 Hr", true);
    save(current.popupSystemEvents, wanted.popupSystemEvents, "Popup System Events", false);
    save(current.popupThresholdEvents, wanted.popupThresholdEvents, "Popup Threshold Events",
         false);
    return changes;
}
