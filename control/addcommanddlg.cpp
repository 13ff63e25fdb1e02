/*
 * Runs the "Add Action" dialog. The constructor finds its controls by id, fills the command box
 * with schedulable commands, and sets defaults from the date and the 12/24-hour setting; the
 * scroll bars step the hour and minute fields. Pressing Add gathers an AddCommandChoice and lets
 * addCommandRequest build either the request or a refusal. The dialog then shows the refusal, or
 * sends the request and closes with result 1. Callers go through run rather than exec, so an empty
 * command list returns kNoCommands without showing the dialog.
 */
#include "control/addcommanddlg.h"

#include "control/commandtable.h"
#include "control/schedulemodel.h"
#include "control/spinbar.h"
#include "enginelink/engineio.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_addcommanddlg.h"
#include "wire/wiremessage.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace {

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

} // namespace

CAddCommandDlg::CAddCommandDlg(const CommandTable& commands, const QDate& date, const QDate& today,
                               QWidget* parent)
    : QDialog(parent), m_date(date), m_use24Hour(session().display.use24Hour != 0)
{
    Ui::CAddCommandDlg ui;
    ui.setupUi(this);
    m_action = controlById<QComboBox>(this, 1008);
    // The four frequency buttons sit at consecutive ids and are indexed by the
    // wire::ScheduleFields frequency values used below.
    for (int f = 0; f < 4; ++f)
        m_frequencies[f] = controlById<QRadioButton>(this, 1014 + f);
    m_hour = controlById<QLineEdit>(this, 1009);
    m_minute = controlById<QLineEdit>(this, 1011);
    m_am = controlById<QRadioButton>(this, 1029);
    m_pm = controlById<QRadioButton>(this, 1030);
    connect(controlById<QPushButton>(this, 1013), &QPushButton::clicked, this,
            &CAddCommandDlg::add);
    connect(controlById<QPushButton>(this, 1003), &QPushButton::clicked, this, &QDialog::reject);
    useAsSpin(controlById<QScrollBar>(this, 1010), [this](int step) { stepHour(step); });
    useAsSpin(controlById<QScrollBar>(this, 1012), [this](int step) { stepMinute(step); });
    TranslateWindow(this, true);

    const QString weekday =
        Translate(ScheduleEntry{0, {}, date.month(), date.day(), date.year()}.weekdayName());
    setWindowTitle(Translate("Add Action") + QStringLiteral(" - ") +
                   QStringLiteral("%1, %2 %3, %4")
                       .arg(weekday, Translate(kMonths[std::clamp(date.month(), 1, 12) - 1]))
                       .arg(date.day())
                       .arg(date.year()));
    for (const int index : commands.schedulable())
        m_action->addItem(Translate(commands.at(index)->name), commands.at(index)->name);
    m_action->setCurrentIndex(m_action->count() > 0 ? 0 : -1);

    // A past date cannot run once, so one-time is disabled and daily is preselected; otherwise
    // one-time is preselected.
    const bool past = date < today;
    m_frequencies[wire::ScheduleFields::OneTime]->setEnabled(!past);
    m_frequencies[past ? wire::ScheduleFields::Daily : wire::ScheduleFields::OneTime]->setChecked(
        true);
    m_hour->setText(QStringLiteral("12"));
    m_minute->setText(QStringLiteral("00"));
    // In 24-hour mode AM and PM do not apply; in 12-hour mode the default 12:00 starts as AM.
    m_am->setEnabled(!m_use24Hour);
    m_pm->setEnabled(!m_use24Hour);
    if (!m_use24Hour)
        m_am->setChecked(true);
}

int CAddCommandDlg::run()
{
    if (m_action->count() == 0)
        return kNoCommands;
    return exec();
}

void CAddCommandDlg::stepHour(int step)
{
    // The hour bounds passed are 1..12 in 12-hour mode and 0..23 in 24-hour mode.
    m_hour->setText(
        stepTimeField(m_hour->text(), step, m_use24Hour ? 0 : 1, m_use24Hour ? 23 : 12));
}

void CAddCommandDlg::stepMinute(int step)
{
    m_minute->setText(stepTimeField(m_minute->text(), step, 0, 59));
}

int CAddCommandDlg::checkedFrequency() const
{
    for (int f = 0; f < 4; ++f) {
        // A checked but disabled button, such as one-time on a past date, does not count; when no
        // button is usable the choice falls back to daily.
        if (m_frequencies[f]->isChecked() && m_frequencies[f]->isEnabled())
            return f;
    }
    return wire::ScheduleFields::Daily;
}

void CAddCommandDlg::add()
{
    AddCommandChoice choice;
    choice.date = m_date;
    choice.frequency = checkedFrequency();
    // toInt gives 0 for text that is not a number; addCommandRequest decides whether the values
    // stand.
    choice.hour = m_hour->text().toInt();
    choice.minute = m_minute->text().toInt();
    choice.use24Hour = m_use24Hour;
    choice.pm = m_pm->isChecked();
    // The engine knows its commands by their own names, whatever the language shows.
    choice.action = m_action->currentIndex() >= 0 ? m_action->currentData().toString() : QString();
    const AddCommandOutcome outcome = addCommandRequest(choice, QDateTime::currentDateTime());
    if (!outcome.refusal.isEmpty()) {
        // On a refusal the dialog stays open, so the operator can correct the choice.
        GwMessageBox::show(outcome.refusal, this, {}, GwMessageBox::Ok | GwMessageBox::SystemModal);
        return;
    }
    // The schedule itself is not changed here; done(1) closes the dialog once the request is sent.
    enginelink::sendRequest(wire::view(outcome.request));
    done(1);
}
