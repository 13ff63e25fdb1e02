#pragma once

#include "logs/loglines.h"
#include "logs/lograngedlg.h"

// "Data Log": the engine's timed samples of the logged variables for a range of days.
class CDataLogDlg : public CLogRangeDlg {
    Q_OBJECT
public:
    CDataLogDlg(CLogService& service, const QList<UpsVariable>& variables,
                QWidget* parent = nullptr);

protected:
    bool load(const LogRange& range) override;

private:
    DataLogLayout m_layout;
};
