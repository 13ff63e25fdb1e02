/*
 * Merges the engine's default summary layout with the layout stored in the current system's
 * settings section and writes the result back. It also gives the settings code name and number
 * lookups into the UPS model's variables.
 */
#include "console/summarylayoutstore.h"

#include "enginelink/upsdatamodel.h"

SummaryLayoutStore::Taken SummaryLayoutStore::takeDefaultLayout(const QString& system)
{
    SummaryLayout layout = m_model.summaryLayout();
    m_settings.readSummaryLayout(system, driver(), variableNames(), false, layout);
    // The model must hold the merged layout before save runs, because save writes
    // m_model.summaryLayout().
    m_model.setSummaryLayout(layout);
    Taken taken;
    taken.saved = save(system);
    for (const MeterRecord& meter : m_model.meters) {
        // A meter with variable -1 shows no variable and needs no range.
        if (meter.variable != -1)
            taken.wanted.append(meter.variable);
    }
    return taken;
}

bool SummaryLayoutStore::save(const QString& system)
{
    return m_settings.saveSummaryLayout(system, driver(), variableNames(), m_model.summaryLayout());
}

VariableNames SummaryLayoutStore::variableNames() const
{
    const UpsDataModel& model = m_model;
    // The lambdas capture the model by reference, so the returned lookups are valid only while
    // that model lives.
    return {[&model](const QString& name) { return model.variableNumber(name); },
            [&model](int number) {
                // A number outside the model's variable list maps to an empty name.
                return number >= 0 && number < model.variableCount()
                           ? model.variables()[number].name
                           : QString();
            }};
}

DriverInfo SummaryLayoutStore::driver() const
{
    return {m_model.identity.driverName, m_model.identity.driverVersion};
}
