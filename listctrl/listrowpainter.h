#pragma once

#include "listctrl/listcontents.h"

#include <QList>

class QPainter;

// Paints one row of a list the way the list control shows it, at a scale: 1 on screen,
// the font's scale on a printed page. Every measure of the row (margins, insets, images,
// check marks, lines) grows with the scale.
class CListRowPainter {
public:
    struct Place {
        int column;
        int left;
        int width;
    };
    struct RowState {
        int number = 0;
        bool selected = false;   // shown as selected (the caller knows about focus)
        bool focusFrame = false; // the row has the focus and the list has the focus
    };

    CListRowPainter(QPainter& painter, const CListContents& contents, double scale = 1.0);

    // Paints a row into [top, top + height) over the given columns, left to right.
    void paint(const CListRow& row, const RowState& state, const QList<Place>& places, int top,
               int height);

    // Insets of the label (column 0) and of the other cells, at scale 1.
    static constexpr int kLabelMargin = 4;
    static constexpr int kCellMargin = 12;
    // A check mark needs a cell wider than this, at scale 1.
    static constexpr int kCheckMinWidth = 9;

private:
    int scaled(int measure) const;
    void drawImage(const QImage& image, int left, int top, int height, bool cut, bool selected);
    void drawText(const QString& text, const QRect& rect, int margin, int alignment);
    void drawCheckBox(const QRect& cell);
    void drawCheckMark(const QRect& cell);

    QPainter& m_painter;
    const CListContents& m_contents;
    double m_scale;
};
