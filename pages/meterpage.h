#pragma once

#include "pages/meterpageids.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class CControlHost;
class QLabel;
class UpsDataModel;

// What a meter page asks of the window that holds it.
class MeterPageHost {
public:
    virtual ~MeterPageHost() = default;
    // The operator picked another meter type on the page.
    virtual void meterTypeChosen(int type) = 0;
    // The operator chose another variable for a meter or a text row: keep the layout.
    virtual void summaryLayoutChosen() = 0;
    // The operator asked for the thresholds of a meter's or a row's variable.
    virtual void thresholdsChosen(MeterPageIds::Target target) = 0;
};

// The Summary tab for a UPS with measurements: seven text rows with status lights down
// the left, the gauges of the meter type, the "Meter Type" buttons and a settings menu
// that chooses what each gauge and row shows. What is shown comes from the UPS model;
// the page follows it through OnVariableChanged.
class CMeterPage : public QWidget {
    Q_OBJECT
public:
    using Kind = MeterPageIds::Kind;
    using Target = MeterPageIds::Target;

    // Builds the page of a meter type (its template, gauges and lights) and asks the
    // engine for the meters' ranges and the variables.
    static CMeterPage* create(Kind kind, UpsDataModel& model, MeterPageHost& host,
                              QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void RefreshRow(int row);
    // Draws a meter from the model; false when the page does not show it or it has no
    // variable.
    bool SetupMeter(int slot);
    // Refreshes every row and meter that shows the variable; true when there was one.
    bool OnVariableChanged(int variable);
    void SetLight(int lightId, int state);
    // Opens the settings menu for the target at a screen point.
    void ShowSettingsMenu(Target target, const QPoint& screenPoint);
    // Runs a command of the settings menu for the target.
    void runMenuCommand(Target target, int command);

    CControlHost* gauge(int slot) const;

protected:
    CMeterPage(Kind kind, UpsDataModel& model, MeterPageHost& host, QWidget* parent);
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initialise();
    void createGauges();
    void chooseVariable(Target target, int variable);
    void meterTypeClicked(Kind kind);
    void setText(int ctrlId, const QString& text);

    Kind m_kind;
    UpsDataModel& m_model;
    MeterPageHost& m_host;
    std::array<QPixmap, 3> m_lights; // red, yellow, grey
    std::array<int, 4> m_radioClicks{};
};
