#pragma once

#include <QList>

// How a list falls onto printed pages, in the printer's units. Everything scales with
// the chosen font: s = |font height| * 10 / 113, one line is 17 * s. Columns are split
// into parts that fit across the page, rows into pages that fit down it; each page of
// rows is printed once per part.
class CListPrintLayout {
public:
    struct Input {
        QList<int> columnWidths; // on screen, in pixels
        int rowHeight = 0;       // of row 0 on screen
        int rowCount = 0;
        int fontHeight = 0; // the printing font's height, sign ignored
        int pageWidth = 0;  // printable area
        int pageHeight = 0;
        bool hasTitle = false;
        bool hasSubtitle = false;
    };
    struct Span {
        int first = 0;
        int count = 0;
        bool operator==(const Span&) const = default;
    };

    explicit CListPrintLayout(const Input& input);

    double scale() const { return m_scale; }
    int lineHeight() const { return m_line; }
    // Height of the title and subtitle lines together.
    int headingHeight() const { return m_heading; }
    // Printed height of every row: row 0's on screen, scaled, at most the space a page
    // has for rows.
    int rowHeight() const { return m_row; }
    // Top of the column headings, of the first row, of the footer.
    int columnHeadingTop() const { return m_heading; }
    int rowsTop() const { return m_heading + m_line; }
    int footerTop() const { return m_pageHeight - 2 * m_line; }
    int footerBottom() const { return m_pageHeight - m_line; }
    int scaled(int screenMeasure) const;

    // Columns of each part, rows of each page. There is always at least one part
    // (when there are columns) and one page, so an empty list still prints its headings.
    const QList<Span>& parts() const { return m_parts; }
    const QList<Span>& pages() const { return m_pages; }
    // Left edge and printed width of each column of a part. A column wider than the
    // page is cut at the page's right edge.
    struct ColumnPlace {
        int column;
        int left;
        int width;
    };
    QList<ColumnPlace> columnPlaces(int part) const;
    // Row numbers of a page and the top of each row.
    int rowTop(int page, int row) const;

private:
    QList<int> m_scaledWidths;
    double m_scale = 0;
    int m_line = 0;
    int m_heading = 0;
    int m_row = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    QList<Span> m_parts;
    QList<Span> m_pages;
};
