#pragma once

#include "settings/enginesettingsdlg.h"
#include "settings/loggingsettings.h"

#include <array>

class EngineConnection;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

// "Setup System Logging": data logging, the archives, the logging interval and the
// network alert log server (150 → 151, OK sends 152). The engine link keeps handling
// 151 and 152 (it stores the server); the dialog follows what the link reports.
class CLoggingSetupDlg : public CEngineSettingsDlg {
    Q_OBJECT
public:
    // The link may be null: nothing is asked, nothing arrives.
    explicit CLoggingSetupDlg(EngineConnection* link, QWidget* parent = nullptr);

    // The settings as the controls hold them.
    LoggingSettings settings() const;
    // The spin moved by a step: the position follows, limited to the interval's range.
    void stepInterval(int step);
    // "Find Engine...": the server chosen in the search fills the server edit.
    void findEngine();
    void accept() override;

protected:
    void onAnswer(int code, std::string_view rest) override;
    QList<QWidget*> editingControls() const override;

private:
    void showSettings(const LoggingSettings& settings);
    void showInterval(int position);

    QCheckBox* m_dataLogging = nullptr;
    std::array<QRadioButton*, 3> m_dataArchive{};
    std::array<QRadioButton*, 3> m_eventArchive{};
    QLineEdit* m_interval = nullptr;
    QScrollBar* m_intervalSpin = nullptr;
    QLineEdit* m_server = nullptr;
    QPushButton* m_findEngine = nullptr;
    int m_position = LoggingSettings::kFirstPosition;
};
