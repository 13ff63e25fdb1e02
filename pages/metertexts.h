#pragma once

#include "pages/meterpageids.h"

#include <QList>
#include <QString>

#include <functional>

class UpsDataModel;
struct UpsVariable;

// The texts the meter pages show for a variable. Names come in translated.
namespace MeterTexts {

// The value with its units, except for choices and dates, which have none.
QString valueWithUnits(const UpsVariable& variable);
// The translated name cut before its first "(" (a space in front of it stays).
QString shortName(const QString& translatedName);
// The horizontal gauge's caption: "name - value units".
QString horizontalCaption(const QString& translatedName, const UpsVariable& variable);
// The dial's caption: "name (units)".
QString analogCaption(const QString& translatedName, const UpsVariable& variable);
// Whether the variable may be shown on a gauge and given thresholds.
bool hasMeterFlag(const UpsVariable& variable);

} // namespace MeterTexts

// The settings menu of a meter page for one target.
struct MeterMenu {
    static constexpr int kMinMax = 32801;
    static constexpr int kThresholds = 32802;
    static constexpr int kFirstVariable = 32803;
    static constexpr int kLastVariable = 32902;

    struct Item {
        int command;
        QString text;
        bool checked;
        bool operator==(const Item&) const = default;
    };
    QList<Item> variables;
    bool minMaxEnabled = false;
    bool thresholdsEnabled = false;

    // Nothing for a target outside the page's meters and rows (no menu at all).
    static std::optional<MeterMenu> build(const UpsDataModel& model, MeterPageIds::Target target,
                                          const std::function<QString(const QString&)>& translate);
    // The variable a command chooses, or -1.
    static int variableOf(int command, const UpsDataModel& model);
};
