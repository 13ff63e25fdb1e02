#pragma once

#include "webupdate/webupdatesettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Web Update" settings: the date of the last check, "Check Now for Updates", and the
// schedule of the periodic check. Without a log-in it only shows the settings.
class CWebUpdateSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // Runs a check for updates and tells the operator when it failed; whether it
    // succeeded.
    using CheckNow = std::function<bool(QWidget* parent)>;

    CWebUpdateSettingsDlg(const WebUpdateSchedule& schedule, bool canEdit, CheckNow checkNow,
                          QWidget* parent = nullptr);

    const WebUpdateSchedule& schedule() const { return m_schedule; }

    // The opener: reads the keys, runs the dialog, writes "Last Check Date" whatever
    // the way it closed, and the schedule after OK. Returns the dialog's result.
    static int run(WebUpdateSettings& settings, bool canEdit, const CheckNow& checkNow,
                   QWidget* parent, const std::function<void(CWebUpdateSettingsDlg&)>& drive = {});

    // The date as the static shows it: a 10-character date in the date display format,
    // any other text translated.
    static QString shownDate(const QString& stored);

    void checkNow();
    void setEnabledFlag(bool on);
    void chooseFrequency(int frequency);
    void accept() override;

    QLabel* dateStatic() const { return m_date; }
    QCheckBox* enableBox() const { return m_enable; }
    QRadioButton* radio(int frequency) const;
    QPushButton* checkNowButton() const { return m_checkNowButton; }

private:
    void enableRadios();

    WebUpdateSchedule m_schedule;
    bool m_canEdit;
    CheckNow m_checkNow;
    QLabel* m_date = nullptr;
    QCheckBox* m_enable = nullptr;
    QPushButton* m_checkNowButton = nullptr;
    QRadioButton* m_radios[3] = {};
};
