#pragma once

#include "control/outletcontrol.h"

#include <QList>
#include <QWidget>

class CListCtrlExt;
class ControlLink;
class QFrame;
class QLabel;
class QPushButton;

// The Attached Devices page: the outlets with their states, On/Off/Recycle for an
// outlet, a control group or the whole output, and a picture of the receptacles.
class COutletPage : public QWidget {
    Q_OBJECT
public:
    explicit COutletPage(ControlLink& control, QWidget* parent = nullptr);

    // A mouse click on a row (-1: on no row) after the list's own selection.
    void rowClicked(int row);
    void press(OutletControl::Button button);
    // The states of a 1375 arrived: the images of the output and the changed outlets.
    void statesChanged(const QList<int>& outlets);

    CListCtrlExt* outletList() const { return m_list; }
    QPushButton* button(OutletControl::Button button) const;
    QFrame* pictureFrame() const { return m_frame; }
    int lastClickedRow() const { return m_lastClicked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void drawPicture();
    void updateButtons();
    QStringList controllableTexts() const;
    int rowOfOutlet(const QString& identifier) const;

    ControlLink& m_control;
    CListCtrlExt* m_list = nullptr;
    QPushButton* m_buttons[3] = {};
    QFrame* m_frame = nullptr;
    QList<QLabel*> m_cells;
    int m_lastClicked = -1;
};
