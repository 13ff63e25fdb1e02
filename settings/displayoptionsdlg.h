#pragma once

#include "settings/displayoptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

// "Display Options": the console's language, date display format and clock. The
// caller saves what `chosen` gives after OK.
class CDisplayOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDisplayOptionsDlg(const DisplaySettings& current, QWidget* parent = nullptr);

    // The current settings with the operator's choice applied.
    DisplaySettings chosen() const;

private:
    std::optional<QString> selectedLanguage() const;

    DisplaySettings m_current;
    std::optional<QString> m_initialLanguage;
    QComboBox* m_language = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QRadioButton* m_hour12 = nullptr;
    QRadioButton* m_hour24 = nullptr;
    QCheckBox* m_popupSystemEvents = nullptr;
    QCheckBox* m_popupThresholdEvents = nullptr;
};
