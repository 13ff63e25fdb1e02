#pragma once

#include "settings/enginesettingsdlg.h"
#include "settings/snmpsettings.h"

#include <array>

class QLineEdit;

// "Setup SNMP": the engine's four SNMP trap destinations (1351 → 1350, OK sends 1352).
class CSnmpSetupDlg : public CEngineSettingsDlg {
    Q_OBJECT
public:
    explicit CSnmpSetupDlg(MessageDispatcher* dispatcher, QWidget* parent = nullptr);

    // The settings as the edits hold them.
    SnmpSettings settings() const;
    // Fills empty communities with "public", checks for duplicates, sends and closes; a
    // duplicate keeps the dialog open.
    void accept() override;

protected:
    void onAnswer(int code, std::string_view rest) override;
    QList<QWidget*> editingControls() const override;

private:
    struct Row {
        QLineEdit* destination = nullptr;
        QLineEdit* community = nullptr;
        QLineEdit* port = nullptr;
    };
    void showSettings(const SnmpSettings& settings);

    std::array<Row, SnmpSettings::kEntries> m_rows;
};
