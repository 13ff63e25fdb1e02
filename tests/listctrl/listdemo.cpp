/*
 * Fills a list control with a fixed demo of power events, for display and print checks. A font
 * loaded once from a fixed path, drawn status and check images, six columns and one heading row
 * come first. Then four event rows, each with a check, an editable, a choice and a button cell, a
 * shaded note column, and numeric sorting.
 */
#include "tests/listctrl/listdemo.h"

#include "listctrl/listctrlext.h"

#include <QFontDatabase>
#include <QPainter>

// The static flag registers the font file only once per process. Hinting is turned off, and font
// merging is disabled so missing glyphs are not taken from other fonts.
QFont DejaVuSans(int pixelSize)
{
    static const bool loaded =
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") >= 0;
    Q_UNUSED(loaded);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// Three 16 by 16 discs, green, amber and red, at indexes 0, 1 and 2; each row's image field picks
// one.
QList<QImage> DemoSmallImages()
{
    QList<QImage> images;
    for (const QColor colour : {QColor(0, 160, 0), QColor(220, 160, 0), QColor(200, 0, 0)}) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colour.darker(150));
        p.setBrush(colour);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        images.append(image);
    }
    return images;
}

// Two 14 by 16 boxes: index 0 is white, index 1 is filled. Rows pick 1 when enabled and 0
// otherwise.
QList<QImage> DemoStateImages()
{
    QList<QImage> images;
    for (const bool on : {false, true}) {
        QImage image(14, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(Qt::darkGray);
        p.setBrush(on ? QColor(70, 110, 200) : QColor(Qt::white));
        p.drawRect(2, 3, 9, 9);
        images.append(image);
    }
    return images;
}

void FillDemoList(CListCtrlExt& list)
{
    list.setFont(DejaVuSans(12));
    list.setSmallImages(DemoSmallImages());
    list.setStateImages(DemoStateImages());
    list.setGridLines(true);
    list.setShowSelectionAlways(true);
    list.insertColumn(0, "Event", Qt::AlignLeft, 170);
    list.insertColumn(1, "Enabled", Qt::AlignHCenter, 64);
    list.insertColumn(2, "Delay (s)", Qt::AlignRight, 80);
    list.insertColumn(3, "Action", Qt::AlignLeft, 110);
    list.insertColumn(4, "Command", Qt::AlignLeft, 110);
    list.insertColumn(5, "Note", Qt::AlignHCenter, 120);
    list.shadeColumn(5);

    const struct {
        const char* event;
        int image;
        bool enabled;
        const char* delay;
        const char* action;
        const char* command;
        const char* note;
    } rows[] = {
        {"Utility failure", 2, true, "30", "Shut down", "notify.sh", "Battery takes over"},
        {"Battery low", 1, true, "5", "Broadcast", "", "Runtime below the shutdown threshold"},
        {"Overload", 2, false, "120", "Page", "page-ops", "Load"},
        {"Self-test passed", 0, false, "0", "Log only", "", ""},
    };
    // The heading is row 0 and each event is appended at the row count, so the events are rows 1
    // to 4.
    int row = list.insertItem(0, "Power events");
    list.markHeadingRow(row);
    for (const auto& r : rows) {
        row = list.insertItem(list.rowCount(), r.event, r.image);
        list.setItemStateImage(row, r.enabled ? 1 : 0);
        list.makeCheckCell(row, 1, r.enabled);
        list.setItemText(row, 2, r.delay);
        list.makeCellEditable(row, 2);
        list.setItemText(row, 3, r.action);
        // The choices are separated by newlines, with a trailing newline.
        list.makeChoiceCell(row, 3, "Shut down\nBroadcast\nPage\nLog only\n");
        list.setItemText(row, 4, r.command);
        list.makeButtonCell(row, 4);
        list.setItemText(row, 5, r.note);
    }
    // Row 3 is the third event, Overload, since the heading counts as row 0.
    list.setItemCut(3, true);
    // Column 2's delays then sort as numbers, 0, 5, 30, 120, instead of as text, 0, 120, 30, 5.
    list.setNumericSorting(true);
    list.addNumericColumn(2);
    list.setPrintTitle("Event actions");
    list.setPrintSubtitle("Demo system");
}
