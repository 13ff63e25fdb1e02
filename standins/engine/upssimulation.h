#pragma once

#include "standins/engine/scenario.h"
#include "standins/engine/upsreadings.h"

#include <QByteArray>
#include <QDate>
#include <QList>

#include <array>
#include <utility>
#include <random>

namespace gwserver {

enum EValueKind { kInteger = 0, kReal = 1, kChoice = 2, kText = 3, kDate = 4 };

// Zone codes and variable states share one scale.
enum EZone { kDanger = 1, kWarning = 2, kNormal = 3 };
// The state of a variable whose value is not known now (the UPS reported one that cannot
// be right): consoles show it with the black mark of a lost UPS beside the last value.
constexpr int kValueUnknown = 5;

struct CVariableDef {
    QByteArray name;
    QByteArray category;
    int kind = kReal;
    QByteArray flags; // "1.." graphed, third character "1": meter and thresholds
    int decimals = 0;
    QByteArray units; // for choices: the choice texts joined by "|"
    int rangeMin = 0; // default meter range
    int rangeMax = 100;
    bool hasMeter() const { return flags.size() >= 3 && flags[2] == '1'; }
};

// Threshold zones of one variable: 1, 3 or 5 zones from low to high values,
// separated by ascending boundaries.
struct CThresholds {
    int zones = 1;
    std::array<int, 5> codes{kNormal, 0, 0, 0, 0};
    std::array<double, 4> bounds{};

    bool valid() const;
    int zoneOf(double value) const;
};

struct CEventDef {
    QByteArray setMessage;
    QByteArray clearedMessage;
    int category = 0; // 0 information, 1 critical, 2 power, 3 threshold
    int setColour = 1;
    int clearedColour = 3;
    quint32 actionFlags = 0;
};

struct COutlet {
    QByteArray id;
    QByteArray name;
    int protection = 1; // 0 not battery protected, 1 protected, 2 not shown
    int group = 0;      // 0 not controllable
};

struct CSimulationConfig {
    double nominalVoltage = 230;
    double nominalFrequency = 50;
    double baseLoad = 35; // percent
    double ratingVA = 3000;
    double fullLoadRuntime = 12; // minutes at 100 % load from a full battery
    double rechargeHours = 3;
    double startCapacity = 100;
    double ambient = 24;
    double lowBattery = 20;     // percent
    double lowRuntime = 5;      // minutes
    double shutdownAfter = 30;  // seconds on battery before the countdown starts
    double shutdownDelay = 120; // seconds of countdown
    double transferLow = 180;   // volts below which the UPS goes to battery
    int sensitivity = 1;        // 0 low, 1 medium, 2 high
    double cycleSeconds = 5;
    unsigned seed = 1;
    QByteArray upsName = "Server Room UPS";
    QByteArray model = "GW Smart 3000";
    QByteArray firmware = "4.2.1";
    QDate batteryDate = QDate(2023, 3, 15);
    QDate today = QDate::currentDate();
    CScenario scenario;
};

// The simulated smart UPS: its variables, status, events, thresholds and outlets,
// advanced one simulated second at a time. No sockets and no wall clock: the
// same configuration and steps give the same course.
class CUpsSimulation {
public:
    enum Var {
        InputVoltage,
        InputFrequency,
        InputSensitivity,
        TransferCount,
        LastTransferReason,
        OutputVoltage,
        OutputFrequency,
        OutputLoad,
        OutputCurrent,
        BatteryCapacity,
        BatteryVoltage,
        RuntimeRemaining,
        BatteryStatus,
        BatteryDate,
        UpsTemperature,
        AmbientTemperature,
        Humidity,
        UpsName,
        UpsModel,
        FirmwareRevision,
        SelfTestResult,
        LastSelfTest,
        VarCount
    };
    enum Event {
        EvUtilityFailure,
        EvLowBattery,
        EvOverload,
        EvHighTemperature,
        EvCommLost,
        EvShutdownPending,
        EvOutputOff,
        EvReplaceBattery,
        EventCount
    };

    struct CNotice {
        enum Kind { EventChange, ThresholdCrossing };
        Kind kind = EventChange;
        int index = 0; // event or variable number
        int state = 0; // event: 1 set, 0 cleared; crossing: the new zone
    };

    explicit CUpsSimulation(CSimulationConfig config = {});

    static const QList<CVariableDef>& definitions();
    static const QList<CEventDef>& defaultEvents();
    static CThresholds defaultThresholds(int variable);
    // The default zones and meter range of a voltage or frequency around a nominal value
    // (for 230 V and 50 Hz those of defaultThresholds and definitions).
    static CThresholds nominalThresholds(int variable, double nominal);
    static std::pair<int, int> nominalRange(int variable, double nominal);
    // The meter range of a variable: its definition's, or around the nominal value.
    std::pair<int, int> meterRange(int variable) const;

    // Advances one simulated second.
    void step();
    // A real UPS instead of the physics: its readings become the values, the status and
    // the events (with thresholds and notices as usual), and the clock moves on by the
    // seconds given. The first reading of a reachable UPS decides which variables are
    // defined: those it carried (and the engine's count of transfers); the others have
    // no value from then on. A variable reported with a value that cannot be right keeps
    // its last value with the state kValueUnknown until a good one comes. Out of reach,
    // every value freezes.
    void follow(const CUpsReadings& readings, int seconds);
    bool hasValue(int variable) const { return m_defined[variable]; }
    // Variables travel by their place among the defined ones, so the numbers consoles
    // see have no gaps: the number of a variable (-1 when it is not defined), the
    // variable of a number (-1 when there is none).
    int wireNumber(int variable) const;
    int variableAt(int number) const;
    double elapsed() const { return m_time; }

    int variableCount() const { return VarCount; }
    // The value as it travels on the wire: "%d", "%.*f", a choice index, a text or
    // a compact date.
    QByteArray wireValue(int variable) const;
    // The value with its units, as a person reads it.
    QByteArray displayValue(int variable) const;
    double number(int variable) const { return m_number[variable]; }
    // The zone of the value, or kValueUnknown while the UPS's value cannot be right.
    int state(int variable) const
    {
        return m_unknown[variable] ? kValueUnknown : m_state[variable];
    }

    const CThresholds& thresholds(int variable) const { return m_thresholds[variable]; }
    // A site's own zones, kept when the nominal values change.
    bool setThresholds(int variable, const CThresholds& thresholds);
    // Danger, caution and normal start/end as "MIN", "MAX" or a number.
    QList<QByteArray> zoneLimits(int variable) const;

    bool commLost() const { return m_commLost; }
    bool onBattery() const { return m_onBattery; }
    bool outputOn() const { return m_outputOn; }
    int batteryCode() const;
    QByteArray shutdownText() const;
    double batteryAgeYears() const;

    int eventCount() const { return static_cast<int>(m_events.size()); }
    const CEventDef& event(int e) const { return m_events[e]; }
    int eventState(int e) const { return m_eventState[e]; }
    // The state the event table reports: 2 (not known) for an event that depends on the
    // UPS's readings while the UPS is out of reach.
    int reportedEventState(int e) const;
    // A site's own messages, category and colours for an event; its action flags stay.
    void setEventDefinition(int e, const CEventDef& def);
    void setEventActions(int e, quint32 flags) { m_events[e].actionFlags = flags; }

    const QList<COutlet>& outlets() const { return m_outlets; }
    void setOutlets(const QList<COutlet>& outlets);
    // Output state digit followed by one digit per outlet.
    QByteArray outletStates() const;
    // Runs an outlet command by name ("Turn Outlet 3 On", "Cycle All Outlets" ...);
    // false when the name is not an outlet command or names no switchable outlet.
    bool outletCommand(const QByteArray& command);

    // Commands of the command list. A test runs on battery for a while (the self test
    // ten seconds, a calibration until the battery is down to 25 %) without the
    // countdown that a utility failure starts.
    void startSelfTest();
    void startCalibration();
    bool testing() const { return m_testUntil >= 0 || m_calibrating; }
    // A commanded shutdown: the countdown runs for delay seconds, the output goes off,
    // and with restart it comes back once the utility is there.
    void startShutdown(int delay, bool restart);
    void setSensitivity(int index);
    void setTransferLow(double volts);
    void setBatteryDate(const QDate& date);
    void setUpsName(const QByteArray& name);
    int sensitivity() const { return static_cast<int>(m_number[InputSensitivity]); }
    double transferLow() const { return m_config.transferLow; }
    QDate batteryDate() const { return m_config.batteryDate; }
    QByteArray upsName() const { return m_text[UpsName]; }
    // The date that "today" is for the battery's age and the self test's record.
    void setToday(const QDate& today) { m_config.today = today; }
    // Cycles an outlet (or, for id 0, the output) with an off time of its own.
    bool cycleOutlet(int id, int offSeconds);

    // Variables whose wire value or state changed since the last call, in order.
    QList<int> takeChangedVariables();
    QList<CNotice> takeNotices();

private:
    void setNumber(int variable, double value);
    void setText(int variable, const QByteArray& text);
    void setEvent(int e, bool set);
    void updateStates();
    void stepTests(double t, bool utilityBad);
    void updateOutlets();
    void followOutlets(const CUpsReadings& readings);
    void followCountdown();
    // Zones and meter ranges of the voltages and frequencies around these nominal values.
    void setNominal(double inputVolts, double outputVolts, double hertz);
    double noise(double spread);

    CSimulationConfig m_config;
    std::mt19937 m_rng;
    double m_time = 0;
    std::array<double, VarCount> m_number{};
    std::array<QByteArray, VarCount> m_text{};
    std::array<int, VarCount> m_state{};
    std::array<QByteArray, VarCount> m_sentValue{};
    std::array<int, VarCount> m_sentState{};
    std::array<bool, VarCount> m_defined{};
    std::array<bool, VarCount> m_unknown{}; // the UPS's last value could not be taken
    bool m_following = false;
    bool m_definitionsFixed = false;
    std::array<CThresholds, VarCount> m_thresholds{};
    std::array<bool, VarCount> m_ownThresholds{}; // set by the site, not derived
    std::array<double, VarCount> m_nominal{};     // of voltages and frequencies
    QList<CEventDef> m_events;
    QList<int> m_eventState;
    QList<COutlet> m_outlets;
    QList<int> m_outletState;
    QList<double> m_outletOnAt; // pending switch-on time of a cycled outlet, or -1
    QList<CNotice> m_notices;

    double m_capacity = 100;
    double m_ambient = 24;
    double m_upsTemp = 30;
    double m_humidity = 45;
    double m_onBatterySince = -1;
    double m_shutdownAt = -1; // simulated second at which the output goes off
    double m_countdownAt = -1; // following a real UPS: the end of the engine's own countdown
    bool m_commLost = false;
    bool m_onBattery = false;
    bool m_outputOn = true;
    bool m_outputOffByShutdown = false;
    double m_outputOnAt = -1; // pending switch-on of a cycled output, or -1
    double m_testUntil = -1;  // end of a running self test
    bool m_calibrating = false;
    bool m_calibrationDischarged = false;
    bool m_commandedShutdown = false;
    bool m_restartAfterShutdown = false;
};

} // namespace gwserver
