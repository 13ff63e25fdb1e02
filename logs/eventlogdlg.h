#pragma once

#include "logs/lograngedlg.h"

#include <QImage>
#include <QList>

class QCheckBox;

// "Event Log": the engine's events of a range of days, of the checked categories.
class CEventLogDlg : public CLogRangeDlg {
    Q_OBJECT
public:
    // pictures: the six colour icons the event lines' picture numbers index.
    CEventLogDlg(CLogService& service, const QList<QImage>& pictures, QWidget* parent = nullptr);

    QCheckBox* categoryBox(int category) const { return m_boxes[category]; }
    unsigned checkedCategories() const;

protected:
    bool checkApply() override;
    bool load(const LogRange& range) override;

private:
    QCheckBox* m_boxes[4] = {};
};
