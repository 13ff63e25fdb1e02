#pragma once

#include <QDate>
#include <QDialog>

class CommandTable;
class QComboBox;
class QLineEdit;
class QRadioButton;

// "Add Action": one schedulable command, how often, and the time of day, for a date
// chosen on the calendar. Sends 702; the schedule changes when the engine answers.
class CAddCommandDlg : public QDialog {
    Q_OBJECT
public:
    // Result when the engine offers no schedulable command.
    static constexpr int kNoCommands = 3;

    CAddCommandDlg(const CommandTable& commands, const QDate& date, const QDate& today,
                   QWidget* parent = nullptr);

    // Runs the dialog; kNoCommands at once when there is nothing to schedule.
    int run();
    // Add pressed: the request goes, or the operator hears why not.
    void add();

    QComboBox* actionBox() const { return m_action; }
    QRadioButton* frequencyButton(int frequency) const { return m_frequencies[frequency]; }
    QLineEdit* hourEdit() const { return m_hour; }
    QLineEdit* minuteEdit() const { return m_minute; }
    QRadioButton* pmButton() const { return m_pm; }
    void stepHour(int step);
    void stepMinute(int step);

private:
    int checkedFrequency() const;

    QDate m_date;
    bool m_use24Hour = true;
    QComboBox* m_action = nullptr;
    QRadioButton* m_frequencies[4] = {};
    QLineEdit* m_hour = nullptr;
    QLineEdit* m_minute = nullptr;
    QRadioButton* m_am = nullptr;
    QRadioButton* m_pm = nullptr;
};
