#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class UpsDataModel;

// "Set Variable Minimum/Maximum": the scale of one meter. OK keeps the operator's range,
// "Default" gives the meter back the engine's; either way the caller keeps the layout
// and asks for the meter's ranges again.
class CMinMaxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumId = 1145;
    static constexpr int kMaximumId = 1146;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kDefaultId = 1161;
    static constexpr int kLowest = -32768;
    static constexpr int kHighest = 32767;

    CMinMaxDlg(UpsDataModel& model, int meter, QWidget* parent = nullptr);

    // The number an edit holds within the allowed range; none for anything else.
    static std::optional<int> readBound(const QString& text);

    void accept() override;

private:
    void useDefault();

    UpsDataModel& m_model;
    int m_meter;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
};
