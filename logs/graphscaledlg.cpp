/*
 * Builds the Scale Settings dialog from a GraphScale and reads its controls back into one. The X
 * ends stay on the first and last day given; only their times change, through two ScaleTime values
 * that the CStepSpin arrows step and that showTimes copies into labels. The Y limits are plain
 * edits, and arrow spins nudge them by kValueStep. confirm runs GraphScale::check on scale() and
 * accepts only when check returns no text.
 */
#include "logs/graphscaledlg.h"

#include "shell/datedisplay.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_graphscaledlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Per end of the X axis: date, hour, hour spin, minute, minute spin, AM/PM.
constexpr int kTimeIds[2][6] = {{1032, 1033, 1039, 1034, 1040, 1035},
                                {1038, 1041, 1042, 1044, 1043, 1047}};
constexpr double kValueStep = 1;
} // namespace

CStepSpin::CStepSpin(QWidget* parent) : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

void CStepSpin::stepBy(int steps)
{
    // The step is handed to the handler instead of changing the spin's own value; with no handler
    // set, the arrows do nothing.
    if (m_onStep)
        m_onStep(steps);
}

CGraphScaleDlg::CGraphScaleDlg(const GraphScale& scale, const QDate& first, const QDate& last,
                               QWidget* parent)
    : QDialog(parent), m_days{first, last}
{
    Ui::CGraphScaleDlg ui;
    ui.setupUi(this);
    m_automatic = controlById<QRadioButton>(this, 1036);
    m_manual = controlById<QRadioButton>(this, 1037);
    m_minimum = controlById<QLineEdit>(this, 1029);
    m_maximum = controlById<QLineEdit>(this, 1031);
    TranslateWindow(this, true);

    const bool use24 = session().display.use24Hour != 0;
    // For an automatic scale, the times start at the whole range: 00:00 on the first day to 23:59
    // on the last.
    const QDateTime begin = scale.manual ? scale.xBeginning : QDateTime(first, QTime(0, 0));
    const QDateTime end = scale.manual ? scale.xEnding : QDateTime(last, QTime(23, 59));
    m_times[0] = ScaleTime::fromTime(begin.time(), use24);
    m_times[1] = ScaleTime::fromTime(end.time(), use24);
    m_minimum->setText(QString::number(scale.yMinimum));
    m_maximum->setText(QString::number(scale.yMaximum));
    (scale.manual ? m_manual : m_automatic)->setChecked(true);

    // Each edit's spin adds step times kValueStep to the number the text parses as; text that is
    // not a number counts as 0, so "abc" stepped up becomes "1".
    const auto stepValue = [](QLineEdit* edit) {
        return [edit](int step) {
            edit->setText(QString::number(edit->text().toDouble() + step * kValueStep));
        };
    };
    controlById<CStepSpin>(this, 1045)->setOnStep(stepValue(m_minimum));
    controlById<CStepSpin>(this, 1046)->setOnStep(stepValue(m_maximum));
    for (int end = 0; end < 2; ++end) {
        controlById<QLabel>(this, kTimeIds[end][0])
            ->setText(DateDisplay::dateToShown(m_days[end], DateDisplay::kMonthNameFormat,
                                               DateDisplay::kMonthNameFormat));
        // end is captured by value, so each pair of spins steps its own ScaleTime; end 1 is the
        // ending.
        controlById<CStepSpin>(this, kTimeIds[end][2])->setOnStep([this, end](int step) {
            stepTime(end == 1, true, step);
        });
        controlById<CStepSpin>(this, kTimeIds[end][4])->setOnStep([this, end](int step) {
            stepTime(end == 1, false, step);
        });
    }
    connect(m_manual, &QRadioButton::toggled, this, &CGraphScaleDlg::enableManual);
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this,
            &CGraphScaleDlg::confirm);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    // Labels and enabled states otherwise change only on a step or a toggle, so both are set once
    // here.
    showTimes();
    enableManual();
}

void CGraphScaleDlg::enableManual()
{
    const bool manual = m_manual->isChecked();
    // The value edits, their spins and every control of both time rows follow the manual button;
    // with an automatic scale, the limits are shown but cannot be edited.
    for (const int id : {1029, 1031, 1045, 1046})
        controlById(this, id)->setEnabled(manual);
    for (const auto& ids : kTimeIds)
        for (const int id : ids)
            controlById(this, id)->setEnabled(manual);
}

void CGraphScaleDlg::stepTime(bool ending, bool hours, int step)
{
    ScaleTime& t = m_times[ending ? 1 : 0];
    if (hours)
        t.stepHour(step);
    else
        t.stepMinute(step);
    showTimes();
}

void CGraphScaleDlg::showTimes()
{
    for (int end = 0; end < 2; ++end) {
        controlById<QLabel>(this, kTimeIds[end][1])->setText(m_times[end].hourText());
        controlById<QLabel>(this, kTimeIds[end][3])->setText(m_times[end].minuteText());
        controlById<QLabel>(this, kTimeIds[end][5])->setText(m_times[end].amPmText());
    }
}

GraphScale CGraphScaleDlg::scale() const
{
    GraphScale s;
    s.manual = m_manual->isChecked();
    s.yMinimum = m_minimum->text().toDouble();
    s.yMaximum = m_maximum->text().toDouble();
    s.xBeginning = QDateTime(m_days[0], m_times[0].time());
    // The ending gets the last second of its minute, so a 23:59 ending covers up to 23:59:59, and
    // a beginning and ending at the same minute still span 59 seconds.
    s.xEnding = QDateTime(m_days[1], m_times[1].time().addSecs(59));
    return s;
}

bool CGraphScaleDlg::confirm()
{
    // check returns English text, which is translated only for the message; when refused, the
    // dialog stays open and confirm returns false.
    const QString error = scale().check();
    if (!error.isEmpty()) {
        GwMessageBox::show(Translate(error), this);
        return false;
    }
    accept();
    return true;
}
