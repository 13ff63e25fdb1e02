/*
 * Paints one row in several passes. First it fills the background across all places. Then, for
 * each cell, it adds shading and grid lines and then the content. Column 0 takes the state image,
 * the small image and the label, all clipped to the cell. Every other column takes either a check
 * box and mark or a fitted text. The focus frame is drawn last, over the whole row. Every measure
 * passes through scaled(), which truncates measure × scale, so the same code serves the screen at
 * scale 1 and a printed page at the font's scale.
 */
#include "listctrl/listrowpainter.h"

#include "listctrl/listtextfit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// An image tinted half-way towards a colour, only where the image has pixels.
QImage blended(const QImage& image, const QColor& colour)
{
    // SourceAtop only paints where the copy already has alpha, so transparent pixels stay
    // transparent; alpha 128 tints half-way.
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&copy);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QColor half = colour;
    half.setAlpha(128);
    p.fillRect(copy.rect(), half);
    return copy;
}

} // namespace

CListRowPainter::CListRowPainter(QPainter& painter, const CListContents& contents, double scale)
    : m_painter(painter), m_contents(contents), m_scale(scale)
{}

int CListRowPainter::scaled(int measure) const
{
    return static_cast<int>(std::trunc(measure * m_scale));
}

void CListRowPainter::paint(const CListRow& row, const RowState& state, const QList<Place>& places,
                            int top, int height)
{
    // Nothing is painted for a row with no columns or no height.
    if (places.isEmpty() || height <= 0)
        return;
    const CListLook& look = m_contents.look;
    const CListCellSets& cells = m_contents.cells;
    const bool heading = cells.isHeadingRow(state.number);
    // With shaded rows a selection is not shown at all; heading rows are shaded instead.
    const bool highlighted = state.selected && !look.shadedRows;

    QColor back = look.textBackground;
    QColor fore = look.text;
    if (highlighted) {
        back = look.highlight;
        fore = look.highlightText;
    } else if (heading && look.shadedRows) {
        back = look.shade;
    }
    // The background runs from the first place's left to the last place's right end, so the places
    // must come left to right.
    const int rowLeft = places.first().left;
    const int rowRight = places.last().left + places.last().width;
    m_painter.fillRect(QRect(rowLeft, top, rowRight - rowLeft, height), back);

    // Grid lines, insets and the focus frame keep at least one unit even when the scale rounds
    // them to 0.
    const int line = std::max(1, scaled(1));
    m_painter.setPen(fore);
    for (const Place& place : places) {
        const QRect cell(place.left, top, place.width, height);
        if (cells.isShadedColumn(place.column))
            m_painter.fillRect(cell, look.shade);
        if (look.gridLines) {
            // The grid lines are drawn inside the cell, along its right and bottom edges.
            m_painter.fillRect(QRect(cell.right() + 1 - line, top, line, height), look.grid);
            m_painter.fillRect(QRect(cell.left(), cell.bottom() + 1 - line, cell.width(), line),
                               look.grid);
        }
        // A place beyond the column list falls back to left alignment.
        const int alignment = place.column < m_contents.columns.size()
                                  ? m_contents.columns[place.column].alignment
                                  : int(Qt::AlignLeft);

        if (place.column == 0) {
            // A narrow (or hidden) first column cuts its images as it cuts its label.
            m_painter.save();
            // IntersectClip keeps any clip the caller set, such as the print job's clip above the
            // footer.
            m_painter.setClipRect(cell, Qt::IntersectClip);
            int x = cell.left();
            // A state image outside the image list is skipped, and no state image is drawn on a
            // shaded heading row.
            if (row.stateImage >= 0 && row.stateImage < look.stateImages.size() &&
                !(heading && look.shadedRows)) {
                const QImage& image = look.stateImages[row.stateImage];
                drawImage(image, x, top, height, row.cut, highlighted);
                // At scale 7.345 a 16-pixel image takes trunc(117.5) = 117 units before the next
                // one.
                x += scaled(image.width());
            }
            if (row.image >= 0 && row.image < look.smallImages.size()) {
                const QImage& image = look.smallImages[row.image];
                drawImage(image, x, top, height, row.cut, highlighted);
                x += scaled(image.width());
            }
            const int right = cell.right() + 1 - scaled(look.stateImageWidth());
            // The label's width is held at 0 or more, and drawText then draws nothing for a zero
            // width.
            const QRect label(x, top, std::max(right - x, 0), height);
            drawText(row.text(0), label, kLabelMargin, alignment);
            m_painter.restore();
            continue;
        }

        const QString text = row.text(place.column);
        // Heading rows never show check cells, even in a check column.
        const bool check = cells.isCheck(state.number, place.column) && !heading;
        // A cell with no text, and no check box to draw, keeps only its background, shading and
        // grid lines.
        if (text.isEmpty() && !(check && look.checkBoxes))
            continue;
        if (check) {
            QRect inside = cell;
            if (look.gridLines)
                inside.adjust(0, 0, -line, -line);
            // A shaded column stays shaded behind its check marks: the Event Summary greys
            // the column of a kind switched off for all events, marks and all.
            m_painter.fillRect(inside,
                               cells.isShadedColumn(place.column) ? look.shade : look.background);
            if (look.checkBoxes)
                drawCheckBox(inside);
            // A check mark needs text in the cell and a cell wider than the scaled minimum.
            if (!text.isEmpty() && cell.width() > scaled(kCheckMinWidth))
                drawCheckMark(inside);
            continue;
        }
        drawText(text, cell, kCellMargin, alignment);
    }

    if (state.focusFrame && !look.shadedRows) {
        m_painter.save();
        QPen pen(fore);
        pen.setStyle(Qt::DotLine);
        pen.setWidth(line);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        // The frame is one line width short on the right and at the bottom, so its stroke stays
        // inside the row.
        m_painter.drawRect(QRect(rowLeft, top, rowRight - rowLeft - line, height - line));
        m_painter.restore();
    }
}

void CListRowPainter::drawImage(const QImage& image, int left, int top, int height, bool cut,
                                bool selected)
{
    const int w = scaled(image.width());
    const int h = scaled(image.height());
    // The image is centred vertically in the row at its scaled size.
    const QRect target(left, top + (height - h) / 2, w, h);
    if (selected) {
        // Selection takes precedence over the cut look; a selected cut image is tinted, not faded.
        m_painter.drawImage(target, blended(image, m_contents.look.highlight));
    } else if (cut) {
        m_painter.save();
        m_painter.setOpacity(0.5);
        m_painter.drawImage(target, image);
        m_painter.restore();
    } else {
        m_painter.drawImage(target, image);
    }
}

void CListRowPainter::drawText(const QString& text, const QRect& rect, int margin, int alignment)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    // The whole margin goes to FitText, half of it to each side of the drawing rectangle: 4 at
    // scale 7.345 is 29, an inset of 14 on each side.
    const int m = scaled(margin);
    const FittedText fitted = FitText(text, rect.width(), m, m_painter.fontMetrics());
    const QRect inner = rect.adjusted(m / 2, 0, -(m / 2), 0);
    m_painter.drawText(inner,
                       FittedAlignment(alignment, fitted) | Qt::AlignVCenter | Qt::TextSingleLine,
                       fitted.text);
}

void CListRowPainter::drawCheckBox(const QRect& cell)
{
    // A 13 x 13 box round the tick's place, centred in the cell.
    const double side = 13 * m_scale;
    const QRectF box(cell.left() + (cell.width() - side) / 2.0,
                     cell.top() + (cell.height() - side) / 2.0, side, side);
    m_painter.save();
    m_painter.setPen(QPen(m_contents.look.text, std::max(1.0, m_scale)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    m_painter.restore();
}

void CListRowPainter::drawCheckMark(const QRect& cell)
{
    // A tick in a 9 x 7 box, centred in the cell.
    const double s = m_scale;
    // The tick's three points lie in a 9 by 7 box scaled by m_scale and centred in the cell.
    const QPointF origin(cell.left() + (cell.width() - 9 * s) / 2.0,
                         cell.top() + (cell.height() - 7 * s) / 2.0);
    QPainterPath tick;
    tick.moveTo(origin + QPointF(0.5 * s, 3.5 * s));
    tick.lineTo(origin + QPointF(3.5 * s, 6.5 * s));
    tick.lineTo(origin + QPointF(8.5 * s, 0.5 * s));
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    // The cell is filled with the background, so the mark keeps the plain text colour.
    QPen pen(m_contents.look.text, std::max(1.5, 2.0 * s));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(tick);
    m_painter.restore();
}
