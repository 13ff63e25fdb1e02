#pragma once

#include "platform/profile/profilefile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class LanguageTable;

// The display preferences the operator sets in the display options.
struct DisplaySettings {
    QString language = QStringLiteral("EN");
    int use24Hour = 1;
    int dateFormat = 0;
    int popupSystemEvents = 0;
    int popupThresholdEvents = 0;
    bool operator==(const DisplaySettings&) const = default;
};

// What "[Application]" holds besides the display preferences.
struct ApplicationSettings {
    QString systemName;
    int connectPort = 0;
    DisplaySettings display;
};

struct DriverInfo {
    QString name;
    QString version;
};

// What the summary page shows: four meters with their scale bounds and seven text lines,
// each naming a variable by number (-1 = none).
struct SummaryLayout {
    struct Meter {
        int variable = -1;
        bool minimumKnown = false;
        double minimum = 0;
        bool maximumKnown = false;
        double maximum = 0;
        bool operator==(const Meter&) const = default;
    };
    std::array<Meter, 4> meters;
    std::array<int, 7> textLines{-1, -1, -1, -1, -1, -1, -1};
    bool operator==(const SummaryLayout&) const = default;
};

// Variable names and numbers as the engine defined them; unknown gives -1 or "".
struct VariableNames {
    std::function<int(const QString&)> numberOf;
    std::function<QString(int)> nameOf;
};

// One row of the system list.
struct SystemListRow {
    QString name;
    QString description;
    QString port;
};

// What a save of the display options changed, so the window can follow, and whether
// the file took the change.
struct DisplayChanges {
    bool languageChanged = false;
    bool pageNeedsRebuild = false;
    bool saved = true;
};

// The console's settings file: display preferences, last system, a section per known
// system (port, driver, summary layout) and the list of systems.
// Every save writes its keys together, in one replacement of the file, and returns
// whether they landed; a save that fails leaves the file as it was and logs why (category
// "gw.shell.settings"), and the caller tells the operator.
class ConsoleSettings {
public:
    explicit ConsoleSettings(const QString& path) : m_file(path) {}

    const QString& path() const { return m_file.path(); }

    // A read-only file is read as usual and never written: every save fails at once.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The console reads "[Application]" itself, line by line. Fails (the defaults of
    // `out` stay) when the file or the section is missing.
    bool readApplication(ApplicationSettings& out) const;
    // As above, then loads the language and the connect port of the system found.
    bool readApplicationSettings(ApplicationSettings& out, LanguageTable& language,
                                 const QString& computerName) const;

    int connectPortOf(const QString& system) const;
    bool saveLastSystem(const QString& system, int port);
    DriverInfo driverOf(const QString& system) const;

    void readSummaryLayout(const QString& system, const DriverInfo& driver,
                           const VariableNames& variables, bool reset, SummaryLayout& layout) const;
    bool saveSummaryLayout(const QString& system, const DriverInfo& driver,
                           const VariableNames& variables, const SummaryLayout& layout);

    // Writes the first page back when the file names none; the console goes on with it
    // even when that write fails.
    int meterType();
    bool saveMeterType(int type);

    bool addSystem(const QString& name, const QString& description);
    QStringList systemNames() const;
    QString systemDescription(int index) const;
    // The stored list up to the first empty name: names and descriptions cut at 512
    // characters, each port as typed in its system's section (10 characters, "0" when
    // missing).
    QList<SystemListRow> systemList() const;
    bool saveSystemList(const QList<SystemListRow>& rows);
    // The names the Select System box offers, after making sure that the current
    // system and this computer are in the list; they are offered even when the list in
    // the file cannot take them.
    QStringList selectableSystems(const QString& currentSystem, const QString& computerName);

    // Writes the values that differ from `current` and makes them current, for this
    // session even when the file cannot take them. A new language is loaded first; the
    // file receives the code in force afterwards.
    DisplayChanges saveDisplayOptions(DisplaySettings& current, const DisplaySettings& wanted,
                                      LanguageTable& language);

private:
    bool save(const platform::ProfileFile::Batch& batch, const char* what);

    platform::ProfileFile m_file;
    bool m_readOnly = false;
};
