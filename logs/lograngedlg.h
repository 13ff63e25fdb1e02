#pragma once

#include "listctrl/listcontents.h"
#include "logs/logrange.h"

#include <QDialog>

#include <functional>

class CListCtrlExt;
class CLogService;
class QLabel;
class QLineEdit;
class QPushButton;
struct RowBound;

// What the data log and event log viewers share: the Beginning and Ending edits (today
// at first), the caption line over the list, Apply (enabled by a change), the checks of
// the range, the first load when the dialog opens, and Print.
class CLogRangeDlg : public QDialog {
    Q_OBJECT
public:
    CListCtrlExt* list() const { return m_list; }
    QLineEdit* beginningEdit() const { return m_beginning; }
    QLineEdit* endingEdit() const { return m_ending; }
    QPushButton* applyButton() const { return m_apply; }
    QString captionLine() const;

    // Checks the range and loads it; false when the range was refused or the load failed.
    bool apply();
    // Prints the list with the dialog's caption as title and the caption line as subtitle.
    bool print();
    // How many rows of a load the list takes: RowBound::forColumns of its columns, or as
    // set (tests take fewer).
    void setRowBound(qsizetype rows) { m_rowBound = rows; }
    qsizetype rowBound() const;

protected:
    CLogRangeDlg(CLogService& service, QWidget* parent);
    // After the subclass set up its template: finds the shared controls.
    void setUpRange();
    // Columns 1 and 2, "Date" and "Time": 70 pixels, or as wide as the list's font needs
    // for a date and a time of the display format. Returns their total width.
    int insertDateTimeColumns();
    // Further checks of Apply (after the dates); false when refused.
    virtual bool checkApply() { return true; }
    // Loads the range into the list (emptied already); false when it failed.
    virtual bool load(const LogRange& range) = 0;
    // Appends count rows (rowAt makes each) to the list a part at a time, serving the event
    // loop between the parts so that the console goes on answering; the dialog takes no
    // input meanwhile.
    void appendRows(qsizetype count, const std::function<CListRow(qsizetype)>& rowAt);
    // After a load that left rows out: how many, and how to see them.
    void tellLeftOut(const RowBound& bound);
    void showEvent(QShowEvent* event) override;

    CLogService& m_service;

private:
    CListCtrlExt* m_list = nullptr;
    QLabel* m_captionLine = nullptr;
    QLineEdit* m_beginning = nullptr;
    QLineEdit* m_ending = nullptr;
    QPushButton* m_apply = nullptr;
    qsizetype m_rowBound = 0; // 0: as the columns give
    bool m_loadedOnce = false;
};
