#pragma once

#include "settings/emailsettings.h"
#include "settings/enginesettingsdlg.h"

class QLineEdit;

// "Setup Email": the engine's mail server, "To" and "From" addresses (1301 → 1300,
// OK sends 1302).
class CEmailSetupDlg : public CEngineSettingsDlg {
    Q_OBJECT
public:
    explicit CEmailSetupDlg(MessageDispatcher* dispatcher, QWidget* parent = nullptr);

    // The settings as the edits hold them.
    EmailSettings settings() const;
    // Checks the values, sends them and closes; a problem keeps the dialog open.
    void accept() override;

protected:
    void onAnswer(int code, std::string_view rest) override;
    QList<QWidget*> editingControls() const override;

private:
    void showSettings(const EmailSettings& settings);

    QLineEdit* m_server = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_from = nullptr;
};
