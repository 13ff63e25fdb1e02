#pragma once

#include "logs/graphscale.h"

#include <QDialog>
#include <QSpinBox>

#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;

// A spin control whose arrows report their steps instead of changing a number of its own.
class CStepSpin : public QSpinBox {
    Q_OBJECT
public:
    explicit CStepSpin(QWidget* parent = nullptr);
    void setOnStep(std::function<void(int step)> onStep) { m_onStep = std::move(onStep); }
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_onStep;
};

// "Scale Settings": automatic or manual limits of the graph's axes.
class CGraphScaleDlg : public QDialog {
    Q_OBJECT
public:
    // The X limits are on the graph's first and last day; their times can be stepped.
    CGraphScaleDlg(const GraphScale& scale, const QDate& first, const QDate& last,
                   QWidget* parent = nullptr);

    // The scale as the controls show it.
    GraphScale scale() const;
    // Checks a manual scale and closes with it; false when refused.
    bool confirm();

    QRadioButton* manualButton() const { return m_manual; }
    QLineEdit* minimumEdit() const { return m_minimum; }
    QLineEdit* maximumEdit() const { return m_maximum; }
    void stepTime(bool ending, bool hours, int step);
    const ScaleTime& time(bool ending) const { return m_times[ending ? 1 : 0]; }

private:
    void showTimes();
    void enableManual();

    QRadioButton* m_automatic = nullptr;
    QRadioButton* m_manual = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    QDate m_days[2];
    ScaleTime m_times[2];
};
