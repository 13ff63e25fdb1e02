#pragma once

#include "listctrl/listcellsets.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// What a list shows, apart from any window: its columns, rows, colours and cell kinds.
// The list control paints its rows from these, and a printout is made from a copy.
struct CListColumn {
    QString heading;
    int alignment = Qt::AlignLeft; // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter
    int width = 0;                 // on screen, in pixels
};

struct CListRow {
    QStringList texts;   // one per column; missing ones are empty
    int image = -1;      // index into the small images, -1 for none
    int stateImage = -1; // index into the state images, -1 for none
    bool cut = false;    // drawn with faded images

    QString text(int column) const { return texts.value(column); }
};

struct CListLook {
    QColor text = Qt::black;
    QColor textBackground = Qt::white;
    QColor background = Qt::white;
    QColor shade = QColor(192, 192, 192);
    QColor highlight = QColor(0, 0, 128);
    QColor highlightText = Qt::white;
    QColor grid = QColor(192, 192, 192);
    // In shaded-rows mode the selection is not highlighted and heading rows are shaded.
    bool shadedRows = false;
    bool gridLines = false;
    // Check cells show an empty box where they can be ticked, not only the tick.
    bool checkBoxes = false;
    QList<QImage> smallImages;
    QList<QImage> stateImages;

    int stateImageWidth() const { return stateImages.isEmpty() ? 0 : stateImages[0].width(); }
};

struct CListContents {
    QList<CListColumn> columns;
    QList<CListRow> rows;
    CListLook look;
    CListCellSets cells;
    int rowHeight = 0; // of row 0 on screen
};
