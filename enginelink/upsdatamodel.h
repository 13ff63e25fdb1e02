#pragma once

#include "shell/consolesettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <string_view>

// One variable of the UPS as the engine defined it.
struct UpsVariable {
    enum Kind { Integer = 0, Real = 1, Choice = 2, Text = 3, Date = 4 };

    int state = 0;
    int decimals = 0;
    int kind = Integer;
    QString unitsOrChoices; // choices separated by "," for a choice variable
    QStringList choices;    // the same choices, one by one
    QString valueText;      // the value as it is shown
    int graphNumber = -1;   // 1, 2, 3 ... for variables that may be graphed
    QString flagText;
    QString name;        // the engine's English name
    QString displayName; // its translation
    QString category;
};

struct UpsStatus {
    static constexpr int kBatteryOk = -1;
    static constexpr int kBatteryLow = -2;
    static constexpr int kBatteryWeak = -3;

    int upsCommunicationLost = 0;
    int onBattery = 0;
    int batteryState = kBatteryOk; // or the capacity in percent
    QString shutdownText = QStringLiteral("NA");
    int newAlarmIndicator = 0;

    bool shutdownPending() const { return shutdownText != QLatin1String("NA"); }
};

struct UpsIdentity {
    QString upsName;
    QString driverName;
    QString driverVersion;
    QString driverDate;
    int upsType = 0; // 0 a smart UPS with measurements, anything else a simple one
};

// Capacity bounds (inclusive) of the OK, low and weak battery icons.
struct BatteryRanges {
    double okLow = 70, okHigh = 200;
    double lowLow = 30, lowHigh = 200;
    double weakLow = -100, weakHigh = 200;
    bool operator==(const BatteryRanges&) const = default;
};

// A meter of the summary page: which variable it shows, its scale and its zones.
struct MeterRecord {
    // Positions in zoneLimits, in the order the engine sends them.
    enum Limit { DangerStart, DangerEnd, CautionStart, CautionEnd, NormalStart, NormalEnd };

    int variable = -1;
    bool minimumReceived = false;
    bool maximumReceived = false;
    double minimum = 0;
    double maximum = 0;
    std::array<double, 6> zoneLimits{};

    // The scale a gauge is drawn with: the received bounds when both are known and
    // the start is below the end, else 0 to 100.
    double scaleStart() const { return scaleKnown() ? minimum : 0; }
    double scaleEnd() const { return scaleKnown() ? maximum : 100; }

private:
    bool scaleKnown() const { return minimumReceived && maximumReceived && minimum < maximum; }
};

// What a handler changed, so the windows can follow.
struct ModelChanges {
    QList<int> variables;        // variables whose value or definition changed
    bool upsNameChanged = false; // the caption shows it
    bool statusChanged = false;  // the status bar shows it
    bool metersChanged = false;  // a meter's scale or zones changed
    bool meterDefaults = false;  // a meter took the engine's scale: the layout is to be saved
    bool layoutReceived = false; // the engine's default layout replaced the summary layout
    bool upsTypeChanged = false; // the menu depends on it
    bool summaryChanged = false; // texts the status picture shows
    int requestRangesOf = -1;    // ask the engine for this variable's ranges
};

// The console's picture of the UPS behind the current system, kept up to date from the
// engine's messages. Each apply function takes the rest of one message (the text after
// the code and its ","), ignores what is missing or malformed from there on, and says
// what changed.
class UpsDataModel {
public:
    // Definitions beyond this many variables are not kept: no engine defines that many
    // and a peer must not make the console grow without limit.
    static constexpr int kMaxVariables = 4096;

    // How a date value is shown, and how an English text is translated.
    struct Presentation {
        std::function<QString(const QString&)> translate = [](const QString& s) { return s; };
        std::function<QString(const QString&)> showDate = [](const QString& s) { return s; };
    };

    void setPresentation(Presentation presentation) { m_presentation = std::move(presentation); }

    ModelChanges applyDefinitions(std::string_view rest, int engineLevel); // 204
    ModelChanges applyValues(std::string_view rest);                       // 201
    ModelChanges applyRanges(std::string_view rest);                       // 203
    ModelChanges applyStatus(std::string_view rest);                       // 301
    ModelChanges applyBatteryAge(std::string_view rest);                   // 207
    ModelChanges applyDriverInfo(std::string_view rest);                   // 311
    ModelChanges applyManufacturer(std::string_view rest);                 // 317
    ModelChanges applyLayout(std::string_view rest);                       // 321
    bool applyContacts(std::string_view rest); // 313: false when cut short

    // The readings are the last the engine sent, not the UPS's now (the local engine fell
    // silent): every variable shows as not known (state 5, as the engine marks a value it
    // cannot vouch for) and the UPS as out of touch, until markFresh() brings back what
    // they were. Each says what changed; nothing when the readings already were so.
    ModelChanges markStale();
    ModelChanges markFresh();
    bool stale() const { return m_stale; }

    const QList<UpsVariable>& variables() const { return m_variables; }
    int variableCount() const { return int(m_variables.size()); }
    int graphedCount() const { return m_graphedCount; }
    int batteryCapacityVariable() const { return m_batteryCapacityVariable; }
    // Number of the variable with this English name, or -1.
    int variableNumber(const QString& name) const;

    UpsStatus status;
    UpsIdentity identity;
    BatteryRanges batteryRanges;
    QString batteryAge;
    QString manufacturer;
    QString upsModel;
    std::array<QString, 8> contacts;
    std::array<MeterRecord, 4> meters;
    std::array<int, 7> textRows{-1, -1, -1, -1, -1, -1, -1};

    // The summary layout as the settings file keeps it, and back; zones stay as they are.
    SummaryLayout summaryLayout() const;
    void setSummaryLayout(const SummaryLayout& layout);
    // The operator's choice of a variable for a meter or a text row; false when the
    // target already shows it or either number is out of range. A meter's new variable
    // forgets the scale until the engine's ranges arrive.
    bool chooseMeterVariable(int meter, int variable);
    bool chooseRowVariable(int row, int variable);

private:
    QString formatValue(const UpsVariable& variable, std::string_view value) const;
    ModelChanges applyRecords(std::string_view rest, bool definitions, int engineLevel);

    QList<UpsVariable> m_variables;
    bool m_stale = false;
    QList<int> m_freshStates; // the variables' states before they were marked stale
    int m_freshCommunicationLost = 0;
    int m_graphedCount = 0;
    int m_batteryCapacityVariable = -1;
    Presentation m_presentation;
};

// The picture of the UPS behind the current system, one per process.
UpsDataModel& upsData();
