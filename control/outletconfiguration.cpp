/*
 * Keeps the UPS outlets and their states as the engine reports them. applyConfiguration rebuilds
 * the outlet list, grid size and fill order from the fields of a configuration message.
 * applyStates then updates output and outlet states from a digit string and returns the indexes
 * that changed. controllableText derives the Controllable column's text from the control groups.
 * States are matched by position in the list, so the configuration has to be applied first.
 */
#include "control/outletconfiguration.h"

#include "platform/system/decimal.h"
#include "shell/languagetable.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

void OutletConfiguration::applyConfiguration(std::string_view rest)
{
    using wire::FieldReader;
    outlets.clear();
    FieldReader reader(rest);
    // A missing field keeps the value held before, but rows and columns fall back to 0, which the
    // end of the method turns into the default grid.
    outputControllable = reader.number().value_or(outputControllable);
    rows = reader.number().value_or(0);
    columns = reader.number().value_or(0);
    fillAcross = reader.number(FieldReader::LastMayEnd).value_or(fillAcross);
    while (!reader.atEnd() && outlets.size() < kMaxOutlets) {
        const auto identifier = reader.field();
        // Each outlet takes four fields and the chain stops at the first missing one, so an
        // incomplete trailing outlet is dropped and ends the loop.
        const auto name = identifier ? reader.field() : std::nullopt;
        const auto protection = name ? reader.number() : std::nullopt;
        const auto group = protection ? reader.number(FieldReader::LastMayEnd) : std::nullopt;
        if (!group)
            break;
        OutletInfo outlet;
        outlet.identifier = wire::text(*identifier).left(16);
        outlet.name = wire::text(*name).left(64);
        outlet.protection = *protection;
        outlet.controlGroup = *group;
        outlets.append(outlet);
    }
    if (rows == 0 || columns == 0) {
        outlets.clear();
        for (int i = 1; i <= 4; ++i) {
            OutletInfo outlet;
            outlet.identifier = QString::number(i);
            outlets.append(outlet);
        }
        rows = 2;
        columns = 2;
    }
}

QList<int> OutletConfiguration::applyStates(std::string_view rest)
{
    QList<int> changed;
    if (rest.empty())
        return changed;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : OutletInfo::kUnknownState;
    };
    outputState = digit(rest[0]);
    // Digit k gives outlet k-1; digits beyond the list are skipped and missing ones leave outlets
    // unchanged. Example: "10x" sets the output on, outlet 0 off and outlet 1 unknown.
    for (size_t k = 1; k < rest.size() && qsizetype(k) <= outlets.size(); ++k) {
        OutletInfo& outlet = outlets[qsizetype(k) - 1];
        const int state = digit(rest[k]);
        if (state != outlet.state) {
            outlet.state = state;
            changed.append(int(k) - 1);
        }
    }
    return changed;
}

QString OutletConfiguration::controllableText(int outlet) const
{
    // value() gives a default OutletInfo (group 0) for an index out of range, so such an index
    // reads No.
    const int group = outlets.value(outlet).controlGroup;
    if (group == 0)
        return QStringLiteral(GW_TEXT("No"));
    for (int other = 0; other < outlets.size(); ++other) {
        if (other != outlet && outlets[other].controlGroup == group)
            return Translate("Group %1").arg(group);
    }
    return QStringLiteral(GW_TEXT("Yes"));
}

int outletStateImage(int state)
{
    return state == 1 ? 0 : state == 0 ? 2 : 3;
}
