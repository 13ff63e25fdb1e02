/*
 * Edits a copy of the stored schedule in a dialog and writes it back through the run() opener.
 * Controls are located by numeric id after the form is set up and translated. Each click updates
 * m_schedule and mirrors it in the controls. run() writes the last check date after every close
 * and the rest of the schedule only after OK.
 */
#include "webupdate/webupdatesettingsdlg.h"

#include "shell/datedisplay.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_webupdatesettingsdlg.h"
#include "webupdate/updatetexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

CWebUpdateSettingsDlg::CWebUpdateSettingsDlg(const WebUpdateSchedule& schedule, bool canEdit,
                                             CheckNow checkNow, QWidget* parent)
    : QDialog(parent), m_schedule(schedule), m_canEdit(canEdit), m_checkNow(std::move(checkNow))
{
    Ui::CWebUpdateSettingsDlg ui;
    ui.setupUi(this);
    TranslateWindow(this, true);
    m_date = controlById<QLabel>(this, 1300);
    m_checkNowButton = controlById<QPushButton>(this, 1000);
    m_enable = controlById<QCheckBox>(this, 1004);
    // Radio ids 1001 to 1003 stand for frequencies 1 to 3, so index i means frequency i + 1.
    for (int i = 0; i < 3; ++i)
        m_radios[i] = controlById<QRadioButton>(this, 1001 + i);

    m_date->setText(shownDate(m_schedule.lastCheckDate));
    m_enable->setChecked(m_schedule.enabled);
    // A frequency of None, or any value outside 1 to 3, leaves every radio unchecked.
    if (QRadioButton* chosen = radio(m_schedule.frequency))
        chosen->setChecked(true);
    enableRadios();

    // Without a log-in the settings are only shown.
    m_enable->setEnabled(m_canEdit);
    m_checkNowButton->setEnabled(m_canEdit);
    // Id 1 is the button wired to accept below; without edit rights it stays disabled.
    controlById<QPushButton>(this, 1)->setEnabled(m_canEdit);

    connect(m_checkNowButton, &QPushButton::clicked, this, &CWebUpdateSettingsDlg::checkNow);
    connect(m_enable, &QCheckBox::clicked, this, &CWebUpdateSettingsDlg::setEnabledFlag);
    for (int i = 0; i < 3; ++i)
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { chooseFrequency(i + 1); });
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton* CWebUpdateSettingsDlg::radio(int frequency) const
{
    // This range check also serves accept() as the test for whether a valid frequency is chosen.
    return frequency >= 1 && frequency <= 3 ? m_radios[frequency - 1] : nullptr;
}

QString CWebUpdateSettingsDlg::shownDate(const QString& stored)
{
    // Only 10-character text is converted to a date; a malformed 10-character text therefore shows
    // as the epoch.
    if (stored.size() != 10)
        return Translate(stored);
    return DateDisplay::dateToShown(WebUpdateSchedule::lastCheckDay(stored),
                                    DateDisplay::kCurrentFormat, session().display.dateFormat);
}

void CWebUpdateSettingsDlg::enableRadios()
{
    for (QRadioButton* button : m_radios)
        button->setEnabled(m_canEdit && m_schedule.enabled);
}

void CWebUpdateSettingsDlg::setEnabledFlag(bool on)
{
    m_schedule.enabled = on;
    // Setting the box as well keeps it in step when this is called directly rather than from a
    // click.
    m_enable->setChecked(on);
    enableRadios();
}

void CWebUpdateSettingsDlg::chooseFrequency(int frequency)
{
    m_schedule.frequency = frequency;
    if (QRadioButton* chosen = radio(frequency))
        chosen->setChecked(true);
}

void CWebUpdateSettingsDlg::checkNow()
{
    // The date changes only when editing is allowed, a callback exists and it reports success; a
    // failed check leaves the shown date alone.
    if (!m_canEdit || !m_checkNow || !m_checkNow(this))
        return;
    // Stored in the file's "MM/DD/YYYY" form; run() saves it even when the dialog is cancelled
    // afterwards.
    m_schedule.lastCheckDate = WebUpdateSchedule::dateText(QDate::currentDate());
    m_date->setText(shownDate(m_schedule.lastCheckDate));
}

void CWebUpdateSettingsDlg::accept()
{
    // Without edit rights, accept does nothing and the dialog stays open.
    if (!m_canEdit)
        return;
    // An enabled schedule needs one of the three frequencies; a disabled schedule may keep any
    // value.
    if (m_schedule.enabled && radio(m_schedule.frequency) == nullptr) {
        GwMessageBox::show(
            QStringLiteral("You must select a frequency if you enable periodic checking for "
                           "updates."),
            this, QString::fromLatin1(UpdateTexts::kCaption),
            GwMessageBox::Ok | GwMessageBox::SystemModal);
        return;
    }
    QDialog::accept();
}

int CWebUpdateSettingsDlg::run(WebUpdateSettings& settings, bool canEdit, const CheckNow& checkNow,
                               QWidget* parent,
                               const std::function<void(CWebUpdateSettingsDlg&)>& drive)
{
    CWebUpdateSettingsDlg dialog(settings.read(), canEdit, checkNow, parent);
    // The drive callback runs in place of exec and determines how the dialog closes and with what
    // result.
    if (drive)
        drive(dialog);
    else
        dialog.exec();
    // Written whatever the result; a read-only settings object refuses the write.
    settings.saveLastCheckDate(dialog.schedule().lastCheckDate);
    if (dialog.result() == QDialog::Accepted)
        settings.saveSchedule(dialog.schedule());
    return dialog.result();
}
