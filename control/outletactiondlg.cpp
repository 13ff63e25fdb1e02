/*
 * Builds the Outlet Control dialog from controls found by id. Each control's signal calls one
 * OutletActionState method and most then call refresh, which sets every control from the state, so
 * the state alone holds the values. On OK the caller reads the result from state().
 */
#include "control/outletactiondlg.h"

#include "control/spinbar.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_outletactiondlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

COutletActionDlg::COutletActionDlg(const QString& title, const QString& action, int delay,
                                   const QString& kind, QWidget* parent)
    : QDialog(parent), m_state(action, delay, kind)
{
    Ui::COutletActionDlg ui;
    ui.setupUi(this);
    controlById<QLabel>(this, 1290)->setText(title);
    // Radios 1291 to 1293 follow the order of Choice: no action, turn on, turn off.
    for (int i = 0; i < 3; ++i) {
        m_actions[i] = controlById<QRadioButton>(this, 1291 + i);
        connect(m_actions[i], &QRadioButton::clicked, this, [this, i] {
            m_state.chooseAction(OutletActionState::Choice(i));
            refresh();
        });
    }
    m_time = controlById<QRadioButton>(this, 1294);
    m_capacity = controlById<QRadioButton>(this, 1295);
    m_delaySpin = controlById<QScrollBar>(this, 1297);
    m_percentSpin = controlById<QScrollBar>(this, 1201);
    m_percent = controlById<QLineEdit>(this, 1145);
    m_readout = controlById<QLabel>(this, 1198);
    m_sign = controlById<QLabel>(this, 1296);
    connect(m_time, &QRadioButton::clicked, this, [this] {
        m_state.chooseTimeDelay();
        refresh();
    });
    connect(m_capacity, &QRadioButton::clicked, this, [this] {
        m_state.chooseCapacityDelay();
        refresh();
    });
    // Typing updates the state without refresh, so the field is not rewritten under the operator;
    // the clamped number shows up only in delay().
    connect(m_percent, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.percentEdited(text); });
    useAsSpin(m_percentSpin, [this](int step) {
        m_state.stepPercent(step);
        refresh();
    });
    useAsSpin(m_delaySpin, [this](int step) {
        m_state.stepDelay(step);
        refresh();
    });
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    TranslateWindow(this, true);
    // The delay radios are exclusive between themselves, and may both be unchecked.
    m_time->setAutoExclusive(false);
    // With auto-exclusion off, refresh can uncheck both radios, which it does when no kind has
    // been chosen.
    m_capacity->setAutoExclusive(false);
    refresh();
}

void COutletActionDlg::refresh()
{
    const OutletActionState& s = m_state;
    // m_actions is indexed by the Choice value, matching the radios' order.
    m_actions[s.choice()]->setChecked(true);
    m_sign->setText(s.sign());
    m_time->setEnabled(s.delayRadiosEnabled());
    m_capacity->setEnabled(s.delayRadiosEnabled());
    m_time->setChecked(s.timeChecked());
    m_capacity->setChecked(s.capacityChecked());
    m_delaySpin->setEnabled(s.timeControlsEnabled());
    m_percentSpin->setEnabled(s.capacityControlsEnabled());
    m_percent->setEnabled(s.capacityControlsEnabled());
    // The text is set only when it differs, so an unchanged field keeps its cursor.
    if (m_percent->text() != s.percentText())
        m_percent->setText(s.percentText());
    m_readout->setText(s.readout());
}
