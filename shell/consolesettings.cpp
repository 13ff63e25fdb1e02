/*
 * Reads and writes the console's settings file through platform::ProfileFile: display preferences,
 * the last system, a section per system and the system list. Most reads go through m_file key by
 * key. readApplication scans the file itself, and systemList reads from one snapshot. Every write
 * gathers its keys in a Batch and passes through save, which refuses while read-only and logs
 * failures under lcSettings. The system list is stored as ServerN and DescN keys from 0 upward,
 * and readers stop at the first empty name.
 */
#include "shell/consolesettings.h"

#include "platform/system/decimal.h"
#include "shell/languagetable.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "gw.shell.settings", QtWarningMsg)

namespace {

// Section names shared by several reads and writes.
const QString kApplication = QStringLiteral("Application");
const QString kSystemList = QStringLiteral("System List");

// Builds numbered key names; for example, key("Meter%d", 2) gives "Meter2".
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
        // Any line that contains "[Application]" starts the section, not only an exact header
        // line.
        if (file.readLine().contains("[Application]")) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // The next section header ends the scan, so only keys between the two headers are read.
        if (line.startsWith('['))
            break;
        // Both CR and LF are stripped, so values carry no line ending whichever style the file
        // uses.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Lines without "=" are skipped. Only the first "=" splits the line, so a value may itself
        // contain "=".
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString name = QString::fromUtf8(line.left(eq));
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        auto is = [&](const char* k) {
            return name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
        };
        // The leading integer is computed for every line but used only by the numeric keys.
        const int number = platform::leadingInt(value);
        // Key names compare case-insensitively. The language keeps only its first two characters,
        // so "ENU" gives "EN". A key repeated later in the section overwrites the earlier value.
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
    // Resetting out keeps earlier reads from leaking through. The computer name stands as the
    // system when the section names none.
    out = ApplicationSettings{};
    out.systemName = computerName;
    // On failure the language is not loaded and connectPort stays 0.
    if (!readApplication(out))
        return false;
    language.load(out.display.language);
    out.connectPort = connectPortOf(out.systemName);
    return true;
}

int ConsoleSettings::connectPortOf(const QString& system) const
{
    // An empty system name has no section to read, so the port is 0.
    if (system.isEmpty())
        return 0;
    return m_file.readInt(system, QStringLiteral("Connect Port"), 0);
}

bool ConsoleSettings::save(const platform::ProfileFile::Batch& batch, const char* what)
{
    // Read-only is checked first, so nothing is applied. This refusal logs at info level, while a
    // failed write logs a warning.
    if (m_readOnly) {
        qCInfo(lcSettings, "%s not saved: the settings are read-only", what);
        return false;
    }
    if (m_file.apply(batch))
        return true;
    qCWarning(lcSettings, "%s not saved: %s", what, qUtf8Printable(m_file.errorString()));
    return false;
}

bool ConsoleSettings::saveLastSystem(const QString& system, int port)
{
    platform::ProfileFile::Batch batch;
    batch.setString(kApplication, QStringLiteral("Server Name"), system)
        .setInt(system, QStringLiteral("Connect Port"), port);
    return save(batch, "Last system");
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
    // Without reset, anything the reads below leave untouched keeps its previous value. With
    // reset, the early returns leave the empty layout.
    if (reset)
        layout = SummaryLayout{};
    if (system.isEmpty())
        return;
    const DriverInfo stored = driverOf(system);
    // A layout stored under another driver name or version is not applied; the layout stays as it
    // was after the optional reset.
    if (stored.name != driver.name || stored.version != driver.version)
        return;
    auto variableOf = [&](const QString& k) {
        const QString name = m_file.readString(system, k);
        // An empty stored name, or no numberOf function, gives -1 (none).
        return name.isEmpty() || !variables.numberOf ? -1 : variables.numberOf(name);
    };
    // An empty stored bound leaves both the known flag and the value unchanged, so earlier values
    // survive when reset is false.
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

bool ConsoleSettings::saveSummaryLayout(const QString& system, const DriverInfo& driver,
                                        const VariableNames& variables, const SummaryLayout& layout)
{
    // With no system there is no section to write, and the call reports success.
    if (system.isEmpty())
        return true;
    auto nameOf = [&](int variable) {
        return variable < 0 || !variables.nameOf ? QString() : variables.nameOf(variable);
    };
    auto bound = [](bool known, double value) {
        // Bounds are stored as whole numbers cut toward zero: 12.7 is written as "12". An unknown
        // bound is written empty.
        return known ? QString::number(qint64(value)) : QString();
    };
    platform::ProfileFile::Batch batch;
    // The driver name and version are stored with the layout, so readSummaryLayout can refuse the
    // layout under another driver.
    batch.setString(system, QStringLiteral("Driver Name"), driver.name)
        .setString(system, QStringLiteral("Driver Version"), driver.version);
    for (int m = 0; m < 4; ++m) {
        const SummaryLayout::Meter& meter = layout.meters[m];
        batch.setString(system, key("Meter%d", m + 1), nameOf(meter.variable))
            .setString(system, key("Meter%dMin", m + 1), bound(meter.minimumKnown, meter.minimum))
            .setString(system, key("Meter%dMax", m + 1), bound(meter.maximumKnown, meter.maximum));
    }
    for (int t = 0; t < 7; ++t)
        batch.setString(system, key("Text%d", t + 1), nameOf(layout.textLines[t]));
    return save(batch, "Summary layout");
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

bool ConsoleSettings::saveMeterType(int type)
{
    return save(platform::ProfileFile::Batch().setInt(QStringLiteral("Display"),
                                                      QStringLiteral("Summary"), type),
                "Meter type");
}

bool ConsoleSettings::addSystem(const QString& name, const QString& description)
{
    // A new entry takes the next index after the list as read. For example, three names give
    // Server3 and Desc3.
    const QStringList names = systemNames();
    // A name already listed (compared case-sensitively) counts as success without writing.
    if (names.contains(name))
        return true;
    platform::ProfileFile::Batch batch;
    batch.setString(kSystemList, key("Server%d", int(names.size())), name)
        .setString(kSystemList, key("Desc%d", int(names.size())), description);
    return save(batch, "System list entry");
}

QStringList ConsoleSettings::systemNames() const
{
    QStringList names;
    // Stops at the first empty name, so entries after a gap are not returned.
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

QList<SystemListRow> ConsoleSettings::systemList() const
{
    // One read of the file: a list of a thousand systems would otherwise parse it for
    // every name, description and port.
    const platform::ProfileSnapshot file = m_file.snapshot();
    QList<SystemListRow> rows;
    for (int index = 0;; ++index) {
        const QString name = file.readString(kSystemList, key("Server%d", index));
        if (name.isEmpty())
            return rows;
        rows.append(
            {name, file.readString(kSystemList, key("Desc%d", index)),
             file.readString(name, QStringLiteral("Connect Port"), QStringLiteral("0"), 10)});
    }
}

bool ConsoleSettings::saveSystemList(const QList<SystemListRow>& rows)
{
    platform::ProfileFile::Batch batch;
    // The whole section is removed first, so rows dropped since the last save leave no ServerN or
    // DescN keys behind.
    batch.removeSection(kSystemList);
    for (int i = 0; i < rows.size(); ++i) {
        const SystemListRow& row = rows[i];
        // Rows are renumbered from 0 in the order given.
        batch.setString(kSystemList, key("Server%d", i), row.name.left(512))
            .setString(kSystemList, key("Desc%d", i), row.description.left(512));
        // A name that is blank after trimming gets no section for its port.
        if (!row.name.trimmed().isEmpty())
            batch.setString(row.name, QStringLiteral("Connect Port"), row.port.left(10));
    }
    return save(batch, "System list");
}

QStringList ConsoleSettings::selectableSystems(const QString& currentSystem,
                                               const QString& computerName)
{
    QStringList names = systemNames();
    platform::ProfileFile::Batch batch;
    // The current system comes first, then this computer. Empty or already listed names are
    // skipped, and each added name takes the next index.
    for (const QString& name : {currentSystem, computerName}) {
        if (name.isEmpty() || names.contains(name))
            continue;
        batch.setString(kSystemList, key("Server%d", int(names.size())), name)
            .setString(kSystemList, key("Desc%d", int(names.size())), QString());
        names << name;
    }
    // The result of save is ignored, and save is called even when nothing was added. The names
    // returned include the added ones either way.
    save(batch, "System list entry");
    return names;
}

DisplayChanges ConsoleSettings::saveDisplayOptions(DisplaySettings& current,
                                                   const DisplaySettings& wanted,
                                                   LanguageTable& language)
{
    DisplayChanges changes;
    platform::ProfileFile::Batch batch;
    // Only the first two characters of the wanted language count, as readApplication stores them.
    if (wanted.language.left(2) != current.language) {
        language.load(wanted.language.left(2));
        // The code the table reports after loading decides: if it equals the current code, nothing
        // changes and nothing is written.
        if (language.code() != current.language) {
            current.language = language.code();
            batch.setString(kApplication, QStringLiteral("Language"), current.language);
            changes.languageChanged = true;
            changes.pageNeedsRebuild = true;
        }
    }
    // Each differing field is set in current before the save, so current follows wanted even if
    // the save fails. Date and clock formats mark the page for a rebuild; the popup settings do
    // not.
    auto change = [&](int& now, int want, const char* k, bool rebuild) {
        if (now == want)
            return;
        now = want;
        batch.setInt(kApplication, QLatin1String(k), want);
        changes.pageNeedsRebuild = changes.pageNeedsRebuild || rebuild;
    };
    change(current.dateFormat, wanted.dateFormat, "Date Format", true);
    change(current.use24Hour, wanted.use24Hour, "24 Hr", true);
    change(current.popupSystemEvents, wanted.popupSystemEvents, "Popup System Events", false);
    change(current.popupThresholdEvents, wanted.popupThresholdEvents, "Popup Threshold Events",
           false);
    // saved holds whatever save returns, including when no field differed and the batch is empty.
    changes.saved = save(batch, "Display options");
    return changes;
}
