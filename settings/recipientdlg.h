#pragma once

#include "settings/enginesettingsdlg.h"
#include "settings/pagingrecipient.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;

// "Edit Recipient Information": adds, changes and deletes the engine's paging
// recipients. Every add, change and delete is sent at once. The recipient list (1120)
// arrives through the opener, which holds that code while both are open; the details of
// one recipient (1110) come here.
class CRecipientDlg : public CEngineSettingsDlg {
    Q_OBJECT
public:
    // `recipient` is shown first when it is in the list; the name of a recipient added
    // is handed back through `addedName` (may be null), an empty name after a change.
    CRecipientDlg(MessageDispatcher* dispatcher, const QString& recipient, QString* addedName,
                  QWidget* parent = nullptr);

    // The recipient list (the body of 1120).
    void takeList(std::string_view rest);

    // The operator chose the combo's entry at `index`.
    void selectRecipient(int index);
    void add();
    void remove();
    // Apply; false when the values were refused.
    bool apply();
    void accept() override;

    // A spin step (+1 up, -1 down) of the PIN delay (0) or message delay (1).
    void stepDelay(int which, int step);

    bool adding() const { return m_adding; }
    QComboBox* recipientBox() const { return m_combo; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* pagerEdit() const { return m_pager; }
    QLineEdit* pinEdit() const { return m_pin; }
    QLabel* delayReadout(int which) const { return m_readouts[which]; }
    QScrollBar* delaySpin(int which) const { return m_spins[which]; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* applyButton() const { return m_apply; }

protected:
    void onAnswer(int code, std::string_view rest) override;
    QList<QWidget*> editingControls() const override;

private:
    paging::Recipient shownValues() const;
    void showValues(const paging::Recipient& recipient);
    void enableFields(bool on);
    void changed();
    // Settles changes not applied yet: whether the operation goes on.
    bool settlePendingChanges();
    bool save();
    void askDetails(const QString& name = {});
    void selectName(const QString& name);
    QStringList names() const;

    QString m_openedWith;
    QString* m_addedName;
    QString m_second;
    QString m_seconds;
    bool m_adding = false;
    QString m_selected; // the entry whose values are shown
    int m_delays[2] = {0, 9};
    QComboBox* m_combo = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_pager = nullptr;
    QLineEdit* m_pin = nullptr;
    QLabel* m_readouts[2] = {};
    QScrollBar* m_spins[2] = {};
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_apply = nullptr;
};
