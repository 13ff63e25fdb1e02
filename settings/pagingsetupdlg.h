#pragma once

#include "settings/enginesettingsdlg.h"
#include "settings/pagingchoices.h"

#include <functional>

class CRecipientDlg;
class QComboBox;

// "Setup Paging": the choice of the two recipients the engine pages. The answer (1120)
// fills both combos; "Edit Recipient Information..." opens the recipient editor, which
// gets every answer too; OK sends the choices (1122).
class CPagingSetupDlg : public CEngineSettingsDlg {
    Q_OBJECT
public:
    // Tool dialogs register so a switch of systems closes them.
    using RegisterDialog = std::function<void(QDialog*)>;
    // Runs the recipient editor; by default modally.
    using RunEditor = std::function<void(CRecipientDlg&)>;

    CPagingSetupDlg(MessageDispatcher* dispatcher, RegisterDialog registerDialog,
                    QWidget* parent = nullptr);
    ~CPagingSetupDlg() override;

    void setRunEditor(RunEditor run) { m_runEditor = std::move(run); }

    // "Edit Recipient Information...".
    void editRecipients();
    void accept() override;

    const PagingChoices& choices() const { return m_choices; }
    QComboBox* combo(int which) const { return which == 2 ? m_combo2 : m_combo1; }
    CRecipientDlg* editor() const { return m_editor; }

protected:
    void onAnswer(int code, std::string_view rest) override;
    QList<QWidget*> editingControls() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChoices();

    MessageDispatcher* m_dispatcher;
    RegisterDialog m_registerDialog;
    RunEditor m_runEditor;
    PagingChoices m_choices;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_combo2 = nullptr;
    CRecipientDlg* m_editor = nullptr; // open while editRecipients runs
};
