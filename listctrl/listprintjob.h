#pragma once

#include "listctrl/listcontents.h"

#include <QDateTime>
#include <QFont>
#include <QString>

class QPagedPaintDevice;

// Prints a list's contents onto a paged device (a printer or a PDF file): heading
// lines, then for each page of rows and each part of the columns one sheet with the
// column headings, the rows as the list draws them, and a footer.
class CListPrintJob {
public:
    CListPrintJob(const CListContents& contents, const QFont& font);

    void setTitle(const QString& title) { m_title = title; }
    void setSubtitle(const QString& subtitle) { m_subtitle = subtitle; }
    // The time the footers show; the current time when not set.
    void setPrintedAt(const QDateTime& at) { m_printedAt = at; }

    // Fails, printing nothing, when the device cannot start a document.
    bool print(QPagedPaintDevice& device) const;

    // The font's height in the printer's units: a pixel size is taken as printer dots,
    // a point size is converted at the printer's resolution.
    static int fontHeight(const QFont& font, int printerDpi);

private:
    const CListContents& m_contents;
    QFont m_font;
    QString m_title;
    QString m_subtitle;
    QDateTime m_printedAt;
};

// "%d/%d parts %d/%d pages", through the language table.
QString FormatPrintFooter(int part, int parts, int page, int pages);
// The footer's date and time: MM/DD/YY HH:MM:SS.
QString FormatPrintDateTime(const QDateTime& at);
