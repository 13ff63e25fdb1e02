/*
 * Builds the texts that meter pages show for a variable, and the model of the settings menu. The
 * text helpers join a variable's value, units and shortened translated name in each page's format.
 * MeterMenu::build lists the variables that a target may choose, each with a command id counted
 * from kFirstVariable. For meters it lists only flagged variables, and it marks the current one.
 * variableOf turns a chosen command back into a variable index.
 */
#include "pages/metertexts.h"

#include "enginelink/upsdatamodel.h"

namespace MeterTexts {

namespace {

bool withoutUnits(const UpsVariable& variable)
{
    // Choice and date variables have no units appended.
    return variable.kind == UpsVariable::Choice || variable.kind == UpsVariable::Date;
}

} // namespace

QString valueWithUnits(const UpsVariable& variable)
{
    if (withoutUnits(variable))
        return variable.valueText;
    // A value "230" with units "V" gives "230 V".
    return variable.valueText + QLatin1Char(' ') + variable.unitsOrChoices;
}

QString shortName(const QString& translatedName)
{
    const qsizetype bracket = translatedName.indexOf(QLatin1Char('('));
    // A name with no "(" is returned whole.
    return bracket < 0 ? translatedName : translatedName.left(bracket);
}

QString horizontalCaption(const QString& translatedName, const UpsVariable& variable)
{
    return QStringLiteral("%1 - %2 %3")
        .arg(shortName(translatedName), variable.valueText, variable.unitsOrChoices);
}

QString analogCaption(const QString& translatedName, const UpsVariable& variable)
{
    return QStringLiteral("%1 (%2)").arg(shortName(translatedName), variable.unitsOrChoices);
}

bool hasMeterFlag(const UpsVariable& variable)
{
    // The flag is the third character of flagText being '1'. Texts shorter than three characters
    // never carry it.
    return variable.flagText.size() >= 3 && variable.flagText[2] == QLatin1Char('1');
}

} // namespace MeterTexts

std::optional<MeterMenu> MeterMenu::build(const UpsDataModel& model, MeterPageIds::Target target,
                                          const std::function<QString(const QString&)>& translate)
{
    using MeterPageIds::Target;
    const bool slot = target.type == Target::Slot;
    const int targets = slot ? int(model.meters.size()) : int(model.textRows.size());
    // An index outside the meters or the text rows gives no menu at all.
    if (target.index < 0 || target.index >= targets)
        return std::nullopt;
    const int current =
        slot ? model.meters[size_t(target.index)].variable : model.textRows[size_t(target.index)];
    MeterMenu menu;
    // The command range holds 100 ids, so only the first 100 variables can ever be listed.
    const int choosable = std::min(model.variableCount(), kLastVariable - kFirstVariable + 1);
    for (int j = 0; j < choosable; ++j) {
        const UpsVariable& variable = model.variables()[j];
        if (slot && !MeterTexts::hasMeterFlag(variable))
            continue;
        // Variable j gets command kFirstVariable + j, so j 4 gives 32807. It is checked when j is
        // the current choice.
        menu.variables.append({kFirstVariable + j, translate(variable.name), j == current});
    }
    // With no current variable, or one out of range, both Min/Max and Thresholds are disabled.
    const bool meterFlag = current >= 0 && current < model.variableCount() &&
                           MeterTexts::hasMeterFlag(model.variables()[current]);
    menu.thresholdsEnabled = meterFlag;
    // Min/Max is offered only for a meter, and Thresholds for a row as well.
    menu.minMaxEnabled = meterFlag && slot;
    return menu;
}

int MeterMenu::variableOf(int command, const UpsDataModel& model)
{
    const int j = command - kFirstVariable;
    // 32807 gives 4. 32801, or an index at or past variableCount, gives -1.
    return command >= kFirstVariable && command <= kLastVariable && j < model.variableCount() ? j
                                                                                              : -1;
}
