#pragma once

#include "logs/loglines.h"

#include <QDialog>
#include <QList>

class CKBCalMonth;
class CListCtrlExt;
class CLogService;

// The style a day gets for the category bits of its events (Information 1, Critical 2,
// Power 4, Threshold 8): "Style<bits>", or "StyleClr" without events.
QString dayStyleName(unsigned bits);

// "Event Calendar": a month coloured by the categories of each day's events; a day
// picked lists its events.
class CEventCalendarDlg : public QDialog {
    Q_OBJECT
public:
    CEventCalendarDlg(CLogService& service, QWidget* parent = nullptr);

    CKBCalMonth* calendar() const { return m_calendar; }
    CListCtrlExt* dayList() const { return m_list; }
    // Loads the shown month's events and marks its days; false when the load failed.
    bool markMonth();
    // Lists the events of the selected day.
    void listSelectedDay();

private:
    CLogService& m_service;
    CKBCalMonth* m_calendar = nullptr;
    CListCtrlExt* m_list = nullptr;
    QList<EventLogRow> m_rows; // of the shown month
};
