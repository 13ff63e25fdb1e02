#pragma once

#include "shell/consolesettings.h"

#include <QList>
#include <QString>

class UpsDataModel;

// Keeps the summary layout of the UPS model and the current system's section of the
// settings file together: the engine's default layout gives way to the stored one of the
// same driver, and what the operator or the engine changes is written back.
class SummaryLayoutStore {
public:
    SummaryLayoutStore(ConsoleSettings& settings, UpsDataModel& model)
        : m_settings(settings), m_model(model)
    {}

    // After the engine's default layout: the system's stored layout replaces it when it
    // was stored for the driver the engine reports, and the result is written back.
    // Gives the variables whose ranges the meters need, one per meter showing one, and
    // whether the file took the layout.
    struct Taken {
        QList<int> wanted;
        bool saved = true;
    };
    Taken takeDefaultLayout(const QString& system);
    // Writes the model's layout to the system's section; false when the file did not
    // take it.
    bool save(const QString& system);

private:
    VariableNames variableNames() const;
    DriverInfo driver() const;

    ConsoleSettings& m_settings;
    UpsDataModel& m_model;
};
