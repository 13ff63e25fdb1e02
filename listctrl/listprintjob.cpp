/*
 * Prints a list onto a paged device in three steps: it builds a CListPrintLayout from the list's
 * screen measures, the font height and the device's size, opens one QPainter, then paints sheet by
 * sheet. Sheets are ordered page first: for each page of rows there is one sheet per part of the
 * columns. Each sheet gets the title and subtitle lines, boxed column headings, the page's rows
 * drawn by CListRowPainter, and a footer. The headings and the row painter both use the layout's
 * scale, so margins and lines grow with the printing font.
 */
#include "listctrl/listprintjob.h"

#include "listctrl/listprintlayout.h"
#include "listctrl/listrowpainter.h"
#include "listctrl/listtextfit.h"
#include "shell/languagetable.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

// Fills "%d" markers in order; a translation with fewer markers drops the rest.
QString fillNumbers(const QString& format, std::initializer_list<int> numbers)
{
    QString out;
    auto next = numbers.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%d" with no number left, or a "%" at the very end, is copied as it stands: "%d of %d"
        // with {2, 5} gives "2 of 5", with {2} gives "2 of %d".
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
            format[i + 1] == QLatin1Char('d') && next != numbers.end()) {
            out += QString::number(*next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

QString FormatPrintFooter(int part, int parts, int page, int pages)
{
    // Untranslated, part 2 of 3 on page 1 of 4 reads "2/3 parts 1/4 pages".
    return fillNumbers(Translate("%d/%d parts %d/%d pages"), {part, parts, page, pages});
}

QString FormatPrintDateTime(const QDateTime& at)
{
    // The patterns are fixed, so the footer looks the same in every locale: a two-digit year and a
    // 24-hour clock.
    return QStringLiteral("%1 %2").arg(at.toString(QStringLiteral("MM/dd/yy")),
                                       at.toString(QStringLiteral("HH:mm:ss")));
}

CListPrintJob::CListPrintJob(const CListContents& contents, const QFont& font)
    : m_contents(contents), m_font(font)
{}

int CListPrintJob::fontHeight(const QFont& font, int screenDpi)
{
    // A pixel size is used as it is; a point size is converted at dpi / 72, so 10 pt at 600 dpi
    // gives lround(83.33) = 83.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return static_cast<int>(std::lround(font.pointSizeF() * screenDpi / 72.0));
}

bool CListPrintJob::print(QPagedPaintDevice& device) const
{
    const int height = fontHeight(m_font, device.logicalDpiY());
    QFont printFont(m_font);
    // A zero or negative height is raised to 1 because QFont does not accept a pixel size below 1;
    // the layout still gets the unraised height.
    printFont.setPixelSize(std::max(height, 1));

    CListPrintLayout::Input in;
    for (const CListColumn& column : m_contents.columns)
        in.columnWidths.append(column.width);
    in.rowHeight = m_contents.rowHeight;
    in.rowCount = static_cast<int>(m_contents.rows.size());
    in.fontHeight = height;
    in.pageWidth = device.width();
    in.pageHeight = device.height();
    in.hasTitle = !m_title.isEmpty();
    in.hasSubtitle = !m_subtitle.isEmpty();
    const CListPrintLayout layout(in);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setFont(printFont);
    const QString printedAt =
        FormatPrintDateTime(m_printedAt.isValid() ? m_printedAt : QDateTime::currentDateTime());
    const int line = layout.lineHeight();
    const int pageWidth = in.pageWidth;
    // Keeps the heading boxes' lines at least one device unit wide even when the scale shrinks
    // them to 0.
    const int pen = std::max(1, layout.scaled(1));
    const auto& pages = layout.pages();
    const auto& parts = layout.parts();
    // A list with no columns has no parts but still prints one sheet per page, with its title and
    // footer and no cells.
    const int partCount = std::max(static_cast<int>(parts.size()), 1);

    bool first = true;
    for (int page = 0; page < pages.size(); ++page) {
        for (int part = 0; part < partCount; ++part) {
            // Every sheet except the first starts a new page; if the device refuses, the painter
            // is ended and false returned.
            if (!first && !device.newPage())
                return painter.end(), false;
            first = false;
            painter.setPen(m_contents.look.text);

            int y = 0;
            // Only non-empty headings take a line, which matches the layout's heading height, so
            // the column headings start right below them.
            for (const QString& heading : {m_title, m_subtitle}) {
                if (heading.isEmpty())
                    continue;
                painter.drawText(QRect(0, y, pageWidth, line),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading);
                y += line;
            }

            QList<CListRowPainter::Place> places;
            for (const auto& place : layout.columnPlaces(part))
                places.append({place.column, place.left, place.width});

            const int margin = layout.scaled(CListRowPainter::kLabelMargin);
            for (const auto& place : places) {
                // The box's four edges are drawn as filled strips of the pen's width lying inside
                // the box; box.bottom() + 1 is its top plus its height.
                const QRect box(place.left, layout.columnHeadingTop(), place.width, line);
                painter.fillRect(QRect(box.left(), box.top(), box.width(), pen), Qt::black);
                painter.fillRect(QRect(box.left(), box.bottom() + 1 - pen, box.width(), pen),
                                 Qt::black);
                painter.fillRect(QRect(box.left(), box.top(), pen, box.height()), Qt::black);
                painter.fillRect(QRect(box.right() + 1 - pen, box.top(), pen, box.height()),
                                 Qt::black);
                const CListColumn& column = m_contents.columns[place.column];
                const FittedText fitted =
                    FitText(column.heading, box.width(), margin, painter.fontMetrics());
                painter.drawText(box.adjusted(margin / 2, 0, -(margin / 2), 0),
                                 FittedAlignment(column.alignment, fitted) | Qt::AlignVCenter |
                                     Qt::TextSingleLine,
                                 fitted.text);
            }

            CListRowPainter rows(painter, m_contents, layout.scale());
            const auto& span = pages[page];
            painter.save();
            // Rows are clipped at the footer's top so that no row paints over the footer.
            painter.setClipRect(QRect(0, 0, pageWidth, layout.footerTop()));
            for (int r = span.first; r < span.first + span.count; ++r) {
                CListRowPainter::RowState state;
                // Only the row number is set, so heading rows and check cells are found, while
                // printed rows never show as selected or framed.
                state.number = r;
                rows.paint(m_contents.rows[r], state, places, layout.rowTop(page, r),
                           layout.rowHeight());
            }
            painter.restore();

            painter.setPen(m_contents.look.text);
            const QRect footer(0, layout.footerTop(), pageWidth, line);
            painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             printedAt);
            // The counters are 1-based: the first sheet reads part 1 of partCount and page 1 of
            // the page count.
            painter.drawText(
                footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                FormatPrintFooter(part + 1, partCount, page + 1, static_cast<int>(pages.size())));
        }
    }
    return painter.end();
}
