#pragma once

#include "control/outletaction.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

// "Outlet Control": what happens to one outlet on an event, and after which delay. The
// event action pages open it with the outlet's title and the current choice; on OK
// the choice comes back through state().
class COutletActionDlg : public QDialog {
    Q_OBJECT
public:
    COutletActionDlg(const QString& title, const QString& action, int delay, const QString& kind,
                     QWidget* parent = nullptr);

    const OutletActionState& state() const { return m_state; }
    OutletActionState& editableState() { return m_state; }
    // Shows the state in the controls (after the state changed).
    void refresh();

private:
    OutletActionState m_state;
    QRadioButton* m_actions[3] = {};
    QRadioButton* m_time = nullptr;
    QRadioButton* m_capacity = nullptr;
    QScrollBar* m_delaySpin = nullptr;
    QScrollBar* m_percentSpin = nullptr;
    QLineEdit* m_percent = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_sign = nullptr;
};
