// The list control as a widget: clicks on cells, in-place editors, heading clicks,
// drawing and printing to PDF.
#include "listctrl/listctrlext.h"
#include "listctrl/listprintjob.h"
#include "listctrl/listtextfit.h"
#include "tests/listctrl/listdemo.h"

#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This is the pixel size of the list font in every fixture. The 12 passed to FitText below is a
// separate value: two 6-pixel insets, the left one at cell.left() + 6 and the right one at
// cell.right() - 6.
constexpr int kFontPixels = 12;

// A shown list in DejaVu Sans with the given columns (all 100 wide unless told).
struct ListFixture {
    // Headings are "Col 0", "Col 1", and so on. The window is 40 pixels wider than the columns and
    // 300 high, which leaves empty viewport right of the last column and below the rows for clicks
    // that hit no cell.
    explicit ListFixture(int columns, int width = 100)
    {
        list.setFont(DejaVuSans(kFontPixels));
        for (int c = 0; c < columns; ++c)
            list.insertColumn(c, QStringLiteral("Col %1").arg(c), Qt::AlignLeft, width);
        list.resize(columns * width + 40, 300);
        list.show();
    }
    // The first text becomes the row label and the rest fill columns 1 onwards. An empty list
    // gives an empty label, because value(0) returns an empty string. The row is appended, and its
    // index is returned.
    int addRow(const QStringList& texts)
    {
        const int row = list.insertItem(list.rowCount(), texts.value(0));
        for (int c = 1; c < texts.size(); ++c)
            list.setItemText(row, c, texts[c]);
        return row;
    }
    // cellRect is in viewport coordinates, so its centre can be sent straight to the viewport.
    void click(int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(list.viewport(), button, Qt::NoModifier,
                          list.cellRect(row, column).center());
    }
    // Clicks 5 pixels right of the section's left edge, halfway down the header, so the click
    // lands on that heading even when the column is narrow.
    void clickHeading(int column)
    {
        QHeaderView* h = list.header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < list.rowCount(); ++r)
            texts << list.itemText(r, c);
        return texts;
    }
    // Only the viewport is grabbed, so image coordinates are the same as cellRect coordinates.
    QImage shot() { return list.viewport()->grab().toImage(); }
    CListCtrlExt list;
};

QRgb rgbAt(const QImage& image, const QPoint& point)
{
    // Forcing full alpha makes comparisons with QColor::rgb(), which is always opaque, depend on
    // red, green and blue alone.
    return image.pixel(point) | 0xff000000u;
}

bool isInk(QRgb pixel)
{
    // A pixel counts as ink when its grey level is below half of 255.
    return qGray(pixel) < 128;
}

// Leftmost and rightmost columns with dark pixels inside a rectangle; (-1, -1) if none.
QPair<int, int> inkSpan(const QImage& image, const QRect& rect)
{
    // Each column is scanned top to bottom and stops at its first dark pixel. left keeps the first
    // column with ink and right the last, so ink in columns 12 and 30 gives (12, 30).
    int left = -1, right = -1;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            if (isInk(image.pixel(x, y))) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

// Runs pdftotext in layout mode to standard output. Pages come apart at form feeds, and the empty
// piece after the last form feed is dropped. A failed start or a non-zero exit gives an empty
// list, so page-count checks fail instead of passing.
QStringList pdfPages(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // No time limit: a loaded machine may take long over a big printout.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word {
    QString text;
    double yMin;
};

// The words of one page with their tops in points.
QList<Word> pdfWords(const QString& path, int page)
{
    QProcess p;
    // -bbox writes every word with its box; -f and -l limit the output to the one page asked for.
    p.start("pdftotext",
            {"-bbox", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
    if (!p.waitForFinished(-1))
        return {};
    QList<Word> words;
    // The static pattern is built once. Capture 1 is the word's top and capture 2 its text, so
    // each match becomes a Word {text, yMin}.
    static const QRegularExpression re(
        R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
    auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        words.append({m.captured(2), m.captured(1).toDouble()});
    }
    return words;
}

// Every print test starts from these values. The 40-pixel font and 300 dots per inch give the
// sizes worked out in the comments below, and the fixed print time gives the footer text "03/04/26
// 05:06:07".
CListPrintSettings testSettings()
{
    CListPrintSettings settings;
    settings.font = DejaVuSans(40);
    settings.resolution = 300;
    settings.printedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    return settings;
}

} // namespace

class ListCtrlExtTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void fitsTextsIntoColumns_data();
    void fitsTextsIntoColumns();
    void fittedScreenTextIsTheLongestThatFits();

    void insertingAColumnMovesLaterOnes();
    void headingClicksSortAscendingThenDescending();
    void numericSorting_data();
    void numericSorting();
    void fixedSortColumnAndCallersComparison();
    void sortingKeepsCellsDataAndSelectionWithTheirRows();
    void sortingMovesAnOpenEditorWithItsRow_data();
    void sortingMovesAnOpenEditorWithItsRow();
    void sortableOffIgnoresHeadingClicks();

    void checkCellTogglesWithoutCallback();
    void checkCallbackReplacesToggling();
    void buttonCellTakesTheCallbacksText();
    void choiceCellNeedsTwentyPixels_data();
    void choiceCellNeedsTwentyPixels();
    void choiceTexts_data();
    void choiceTexts();
    void editBoxOpensOverTheCellWithItsText();
    void validationRefusalKeepsTheEditorOpen();
    void clickOutsideRowsOnlyCommits();
    void editorsCloseOnEndEditingAndDeleteRow();
    void commitWithoutEditorKeepsTheCell();
    void plainClicksStillSelect();

    void drawsCheckMarksShadingAndGrid();
    void shadedRowsModeShadesHeadingsNotSelection();
    void checkCellsOfAShadedColumnStayShaded();
    void checkBoxesShowWhereToTick();

    void printsThreeColumnsInTwoParts();
    void printsSubtitleInFirstLineWhenTitleEmpty();
    void printAsksForPrinterAndFont();
    void printFailsQuietlyWhenDocumentCannotStart();
    void printFontHeightIsInPrinterUnits();
    void printsARowTallerThanThePageOnAPageOfItsOwn();

    void demoShowsEveryCellKind();

private:
    // Holds every PDF and image written by the slots; QTemporaryDir removes it when the test
    // object is destroyed.
    QTemporaryDir m_tmp;
};

void ListCtrlExtTest::initTestCase()
{
    // Stops the run at the start when DejaVu Sans did not load, since every pixel and point value
    // below assumes its metrics.
    QCOMPARE(QFontInfo(DejaVuSans(kFontPixels)).family(), QString("DejaVu Sans"));
    QVERIFY(m_tmp.isValid());
}

// Short texts check where each alignment places the ink. Too-wide texts must come back shortened
// with "..." whatever the column's alignment.
void ListCtrlExtTest::fitsTextsIntoColumns_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short left") << int(Qt::AlignLeft) << "Load" << false;
    QTest::newRow("short centred") << int(Qt::AlignHCenter) << "Load" << false;
    QTest::newRow("short right") << int(Qt::AlignRight) << "Load" << false;
    QTest::newRow("too wide, centred column")
        << int(Qt::AlignHCenter) << "Utility voltage out of range" << true;
    QTest::newRow("too wide, right column")
        << int(Qt::AlignRight) << "Utility voltage out of range" << true;
}

void ListCtrlExtTest::fitsTextsIntoColumns()
{
    QFETCH(int, alignment);
    QFETCH(QString, text);
    QFETCH(bool, shortened);
    CListCtrlExt& list = *new CListCtrlExt;
    // The scoped pointer deletes the list when the test function returns, the failing QVERIFY
    // returns included.
    QScopedPointer<CListCtrlExt> owner(&list);
    list.setFont(DejaVuSans(kFontPixels));
    list.insertColumn(0, "Label", Qt::AlignLeft, 60);
    list.insertColumn(1, "Text", alignment, 100);
    list.resize(200, 100);
    list.show();
    list.insertItem(0, "");
    list.setItemText(0, 1, text);

    // Column 1 is 100 wide, so FitText with the 12 pixels of insets gives the text the list should
    // draw there.
    const FittedText fitted = FitText(text, 100, 12, list.fontMetrics());
    QCOMPARE(fitted.shortened, shortened);
    QCOMPARE(fitted.text.endsWith("..."), shortened);

    const QRect cell = list.cellRect(0, 1);
    const auto [left, right] =
        inkSpan(list.viewport()->grab().toImage(), cell.adjusted(0, 1, -1, -2));
    QVERIFY(left >= 0);
    const int ink = list.fontMetrics().horizontalAdvance(fitted.text);
    const int inset = cell.left() + 6;
    // A shortened text fills the column, so it starts at the left inset whatever the alignment,
    // just as left-aligned text does; 2 pixels of tolerance cover glyph side bearings.
    if (shortened || alignment == Qt::AlignLeft) {
        QVERIFY2(qAbs(left - inset) <= 2, qPrintable(QString("text starts at %1").arg(left)));
    } else if (alignment == Qt::AlignHCenter) {
        // For centred text, the midpoint of the ink must sit within 2 pixels of the cell's centre.
        const int centre = (left + right) / 2;
        QVERIFY2(qAbs(centre - cell.center().x()) <= 2, qPrintable(QString::number(centre)));
    } else {
        QVERIFY2(qAbs(right - (cell.right() - 6)) <= 2, qPrintable(QString::number(right)));
    }
    // The ink can never be wider than the measured advance of the fitted text.
    QVERIFY(right - left <= ink);
    QVERIFY2(right <= cell.right() - 6, "text stays inside its inset");
}

void ListCtrlExtTest::fittedScreenTextIsTheLongestThatFits()
{
    const QFontMetrics fm(DejaVuSans(kFontPixels));
    const QString text = "Battery needs replacement soon";
    // Widths run 20, 27, 34, … and stop before the full text plus 12 would fit, so every width
    // forces a shortening.
    for (int width = 20; width < fm.horizontalAdvance(text) + 12; width += 7) {
        const FittedText fitted = FitText(text, width, 12, fm);
        QVERIFY(fitted.shortened);
        // chopped(3) removes the "..." and leaves the part of the text that was kept.
        const QString kept = fitted.text.chopped(3);
        QVERIFY(text.startsWith(kept));
        // The rest and "..." are measured apart, as the list measures them.
        const int dots = fm.horizontalAdvance("...");
        // A kept text of one character or none may overflow, so only longer kept texts must fit
        // with the dots and insets.
        if (kept.size() > 1)
            QVERIFY(fm.horizontalAdvance(kept) + dots + 12 <= width);
        // One more character must no longer fit, which makes the kept text the longest prefix that
        // does.
        const QString longer = text.left(kept.size() + 1);
        QVERIFY2(fm.horizontalAdvance(longer) + dots + 12 > width,
                 qPrintable(QString::number(width)));
    }
}

void ListCtrlExtTest::insertingAColumnMovesLaterOnes()
{
    ListFixture f(2);
    f.addRow({"a", "b"});
    f.list.setColumnWidth(1, 70);
    // Inserting at 1 moves the old column 1 to 2 along with its text "b", its heading and its
    // width of 70. Only the horizontal part of the alignment is kept, so AlignRight | AlignVCenter
    // reads back as AlignRight.
    QCOMPARE(f.list.insertColumn(1, "New", Qt::AlignRight | Qt::AlignVCenter, 40), 1);
    // An index past the last column appends: with three columns, 9 becomes 3.
    QCOMPARE(f.list.insertColumn(9, "Last", Qt::AlignHCenter, 30), 3);
    QCOMPARE(f.list.itemText(0, 1), QString());
    QCOMPARE(f.list.itemText(0, 2), QString("b"));
    QCOMPARE(f.list.headerItem()->text(1), QString("New"));
    QCOMPARE(f.list.headerItem()->text(2), QString("Col 1"));
    QCOMPARE(f.list.columnWidth(1), 40);
    QCOMPARE(f.list.columnWidth(2), 70);
    QCOMPARE(f.list.columnAlignment(1), int(Qt::AlignRight));
    QCOMPARE(f.list.columnAlignment(2), int(Qt::AlignLeft));
    QCOMPARE(f.list.columnAlignment(3), int(Qt::AlignHCenter));
}

void ListCtrlExtTest::headingClicksSortAscendingThenDescending()
{
    ListFixture f(2);
    for (const char* name : {"beta", "gamma", "alpha"})
        f.addRow({name, QString(name).toUpper()});
    // The first click on a heading sorts ascending (direction 1). A second click on the same
    // heading sorts descending (-1). A click on another heading starts ascending again.
    f.clickHeading(0);
    QCOMPARE(f.column(0), QStringList({"alpha", "beta", "gamma"}));
    QCOMPARE(f.column(1), QStringList({"ALPHA", "BETA", "GAMMA"})); // rows move whole
    QCOMPARE(f.list.sortColumn(), 0);
    QCOMPARE(f.list.sortDirection(), 1);
    f.clickHeading(0);
    QCOMPARE(f.column(0), QStringList({"gamma", "beta", "alpha"}));
    QCOMPARE(f.list.sortDirection(), -1);
    f.clickHeading(1);
    QCOMPARE(f.column(1), QStringList({"ALPHA", "BETA", "GAMMA"}));
    // isSorting is true only while a sort runs; once the click is handled it is false again.
    QVERIFY(!f.list.isSorting());
}

void ListCtrlExtTest::numericSorting_data()
{
    // Numeric sorting compares by value only in columns added with addNumericColumn; every other
    // column still compares text, so "100" comes before "9".
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("numeric column") << true << QStringList({"9", "10", "100"});
    QTest::newRow("text column") << false << QStringList({"10", "100", "9"});
}

void ListCtrlExtTest::numericSorting()
{
    QFETCH(bool, numeric);
    QFETCH(QStringList, expected);
    ListFixture f(2);
    for (const char* value : {"10", "9", "100"})
        f.addRow({"x", value});
    f.list.setNumericSorting(true);
    if (numeric)
        f.list.addNumericColumn(1);
    f.clickHeading(1);
    QCOMPARE(f.column(1), expected);
}

void ListCtrlExtTest::fixedSortColumnAndCallersComparison()
{
    ListFixture f(2);
    f.addRow({"b", "1"});
    f.addRow({"a", "3"});
    f.addRow({"c", "2"});
    for (int r = 0; r < 3; ++r)
        f.list.setItemData(r, quintptr(10 - r)); // 10, 9, 8
    QList<QPair<int, int>> seen;
    bool sortingFlagSeen = true;
    // The caller's comparison orders by item data and sees the rows where they were.
    f.list.setHeadingCompare([&](int a, int b) {
        seen.append({a, b});
        sortingFlagSeen &= f.list.isSorting();
        return int(f.list.itemData(a)) - int(f.list.itemData(b));
    });
    f.clickHeading(1);
    QCOMPARE(f.column(0), QStringList({"c", "a", "b"}));
    QVERIFY(!seen.isEmpty());
    QVERIFY(sortingFlagSeen);
    for (const auto& pair : seen)
        QVERIFY(pair.first >= 0 && pair.first < 3 && pair.second >= 0 && pair.second < 3);
    QCOMPARE(f.list.itemData(0), quintptr(8));

    // An empty function removes the caller's comparison. With the sort column fixed, a click on
    // heading 0 still sorts by column 1: rows b1, c2, a3.
    f.list.setHeadingCompare({});
    f.list.setFixedSortColumn(true);
    f.list.setSortColumn(1);
    f.clickHeading(0); // sorts by column 1 all the same
    QCOMPARE(f.column(1), QStringList({"1", "2", "3"}));
    // The comparison passed to sort decides the order. Here it compares column 1 in reverse,
    // giving a3, c2, b1.
    f.list.sort(0,
                [&](int a, int b) { return f.list.itemText(b, 1).compare(f.list.itemText(a, 1)); });
    QCOMPARE(f.column(1), QStringList({"3", "2", "1"}));

    // A comparison that deletes a row must not leave the list broken.
    f.list.setFixedSortColumn(false);
    // The first call deletes row 2 (b1). The sort then orders a3 and c2 by label and leaves two
    // rows whose column 1 reads 3, 2.
    f.list.sort(0, [&](int a, int b) {
        if (f.list.rowCount() == 3)
            f.list.deleteRow(2);
        return f.list.itemText(a, 0).compare(f.list.itemText(b, 0));
    });
    QCOMPARE(f.list.rowCount(), 2);
    QCOMPARE(f.column(1), QStringList({"3", "2"}));
}

void ListCtrlExtTest::sortingKeepsCellsDataAndSelectionWithTheirRows()
{
    // Row "b" starts at 0 with a ticked check cell, an editable cell, data 77 and the selection.
    // Sorting by label moves all of these with it to row 1, and nothing stays behind at row 0.
    ListFixture f(3);
    f.addRow({"b", "", "keep"});
    f.addRow({"a", "", ""});
    f.list.makeCheckCell(0, 1, true);
    f.list.makeCellEditable(0, 2);
    f.list.markHeadingRow(1);
    f.list.setItemData(0, 77);
    f.list.selectRow(0);
    f.clickHeading(0);
    QCOMPARE(f.column(0), QStringList({"a", "b"}));
    QVERIFY(f.list.isCheckCell(1, 1));
    QVERIFY(!f.list.isCheckCell(0, 1));
    QVERIFY(f.list.isChecked(1, 1));
    QVERIFY(f.list.isEditable(1, 2));
    QCOMPARE(f.list.itemData(1), quintptr(77));
    QCOMPARE(f.list.selectedRow(), 1);
}

void ListCtrlExtTest::sortingMovesAnOpenEditorWithItsRow_data()
{
    QTest::addColumn<bool>("choice");
    QTest::newRow("edit box") << false;
    QTest::newRow("drop-down list") << true;
}

// The editor belongs to its row, not to its place: after a sort it stands over the row's
// new place and what it holds is stored there.
void ListCtrlExtTest::sortingMovesAnOpenEditorWithItsRow()
{
    // Rows c, a and b are added, and the editor opens on row 2 ("b"), column 1. After the
    // ascending sort, b is row 1, and the editor must follow it there.
    QFETCH(bool, choice);
    ListFixture f(3);
    f.addRow({"c", "10", "x"});
    f.addRow({"a", "20", "y"});
    f.addRow({"b", "30", "z"});
    if (choice)
        f.list.makeChoiceCell(2, 1, "30\n45\n");
    else
        f.list.makeCellEditable(2, 1);
    f.click(2, 1);
    if (choice) {
        QVERIFY(f.list.choiceBox());
        f.list.choiceBox()->setCurrentIndex(1);
    } else {
        QVERIFY(f.list.editBox());
        f.list.editBox()->setText("45");
    }
    f.clickHeading(0);
    QCOMPARE(f.column(0), QStringList({"a", "b", "c"}));
    QCOMPARE(f.list.editRow(), 1);
    const QRect cell = f.list.cellRect(1, 1);
    // Only the left edges are compared for the drop-down list, because its top sits 2 pixels above
    // the cell, as choiceTexts checks.
    if (choice)
        QCOMPARE(f.list.choiceBox()->geometry().left(), cell.left());
    else
        QCOMPARE(f.list.editBox()->geometry(), cell);
    QCOMPARE(f.column(1), QStringList({"20", "30", "10"})); // nothing stored by the sort
    // commitEditor stores the editor's text in the row it now edits: row 1, which gives "45".
    f.list.commitEditor();
    QCOMPARE(f.column(1), QStringList({"20", "45", "10"}));

    // Sorting back again, a click elsewhere stores it in the same row.
    if (choice)
        f.list.choiceBox()->setCurrentIndex(0);
    else
        f.list.editBox()->setText("31");
    // The second click sorts descending (c, b, a). Row "b" stays at index 1, so clicking another
    // row's cell stores "30" or "31" there and nowhere else.
    f.clickHeading(0);
    QCOMPARE(f.column(0), QStringList({"c", "b", "a"}));
    f.click(0, 2);
    QCOMPARE(f.column(1), QStringList({"10", choice ? "30" : "31", "20"}));
}

void ListCtrlExtTest::sortableOffIgnoresHeadingClicks()
{
    ListFixture f(1);
    f.addRow({"b"});
    f.addRow({"a"});
    // With sorting off, a heading click leaves the order alone and no sort column is recorded
    // (-1).
    f.list.setSortable(false);
    f.clickHeading(0);
    QCOMPARE(f.column(0), QStringList({"b", "a"}));
    QCOMPARE(f.list.sortColumn(), -1);
}

void ListCtrlExtTest::checkCellTogglesWithoutCallback()
{
    ListFixture f(2);
    f.addRow({"row", ""});
    f.list.makeCheckCell(0, 1, true);
    // A ticked check cell reads "X" and an unticked one reads empty. Left and right clicks both
    // toggle it.
    QCOMPARE(f.list.itemText(0, 1), QString("X"));
    f.click(0, 1);
    QCOMPARE(f.list.itemText(0, 1), QString());
    f.click(0, 1, Qt::RightButton);
    QCOMPARE(f.list.itemText(0, 1), QString("X"));
    // Marking an existing check cell again sets the state given instead of toggling, so false
    // clears the "X".
    f.list.makeCheckCell(0, 1, false);
    QCOMPARE(f.list.itemText(0, 1), QString()); // marking again sets the state
}

void ListCtrlExtTest::checkCallbackReplacesToggling()
{
    ListFixture f(2);
    f.addRow({"row", ""});
    f.list.makeCheckCell(0, 1, true);
    QList<QPair<int, int>> calls;
    // With a check callback set, a click calls it once with the row and column. The list itself no
    // longer toggles the cell, so it still reads "X".
    f.list.setCheckCallback([&](int row, int column) { calls.append({row, column}); });
    f.click(0, 1);
    QCOMPARE(calls, (QList<QPair<int, int>>{{0, 1}}));
    QCOMPARE(f.list.itemText(0, 1), QString("X"));
}

void ListCtrlExtTest::buttonCellTakesTheCallbacksText()
{
    ListFixture f(3);
    f.addRow({"row", "", "old"});
    f.list.makeButtonCell(0, 2);
    // With no button callback, the click is an ordinary click on a cell: the text stays and the
    // row is selected.
    f.click(0, 2);
    QCOMPARE(f.list.itemText(0, 2), QString("old")); // no callback, no change
    QCOMPARE(f.list.selectedRow(), 0);               // without callbacks the click selects
    f.list.clearSelection();
    f.list.setButtonCallback(
        [](int row, int column) { return QString("r%1c%2").arg(row).arg(column); });
    // The callback's return value becomes the cell's text, here "r0c2" for row 0, column 2.
    f.click(0, 2);
    QCOMPARE(f.list.itemText(0, 2), QString("r0c2"));
    QCOMPARE(f.list.selectedRow(), -1); // a button callback keeps the click to itself
}

void ListCtrlExtTest::choiceCellNeedsTwentyPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("opens");
    // A choice cell opens its drop-down list only when its column is at least 20 pixels wide. At
    // 19 pixels nothing opens and editRow stays -1.
    QTest::newRow("19 pixels") << 19 << false;
    QTest::newRow("20 pixels") << 20 << true;
}

void ListCtrlExtTest::choiceCellNeedsTwentyPixels()
{
    QFETCH(int, width);
    QFETCH(bool, opens);
    ListFixture f(2);
    f.list.setColumnWidth(1, width);
    f.addRow({"row", "Yes"});
    f.list.makeChoiceCell(0, 1, "Yes\nNo\n");
    f.click(0, 1);
    QCOMPARE(f.list.choiceBox() != nullptr, opens);
    QCOMPARE(f.list.editRow(), opens ? 0 : -1);
}

void ListCtrlExtTest::choiceTexts_data()
{
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("selected");
    // Text after the last line feed is not offered, so "Yes\nNo" offers only "Yes". The cell text
    // is selected only when it matches a choice exactly, case included. A line feed at the start
    // leaves nothing offered.
    QTest::newRow("last line feed") << "Yes\nNo\n"
                                    << "No" << QStringList({"Yes", "No"}) << "No";
    QTest::newRow("no last line feed") << "Yes\nNo"
                                       << "Yes" << QStringList({"Yes"}) << "Yes";
    QTest::newRow("case counts") << "Yes\nNo\n"
                                 << "no" << QStringList({"Yes", "No"}) << "";
    QTest::newRow("leading line feed") << "\nYes\n"
                                       << "Yes" << QStringList() << "";
}

void ListCtrlExtTest::choiceTexts()
{
    QFETCH(QString, choices);
    QFETCH(QString, cell);
    QFETCH(QStringList, offered);
    QFETCH(QString, selected);
    ListFixture f(2);
    f.addRow({"row", cell});
    f.list.makeChoiceCell(0, 1, choices);
    f.click(0, 1);
    QComboBox* box = f.list.choiceBox();
    QVERIFY(box);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QCOMPARE(items, offered);
    QCOMPARE(f.list.editorText(), selected);
    const QRect rect = f.list.cellRect(0, 1);
    // The box covers the cell from 2 pixels above its top, starting at the cell's left edge.
    QCOMPARE(box->geometry().top(), rect.top() - 2);
    QCOMPARE(box->geometry().left(), rect.left());

    // Commit is checked only when the box holds something: choosing the last choice must store it
    // in the cell.
    if (!offered.isEmpty()) {
        box->setCurrentIndex(int(offered.size()) - 1);
        f.list.commitEditor();
        QCOMPARE(f.list.itemText(0, 1), offered.last());
    }
}

void ListCtrlExtTest::editBoxOpensOverTheCellWithItsText()
{
    ListFixture f(3);
    f.addRow({"a", "15", "x"});
    f.addRow({"b", "30", "y"});
    f.list.makeCellEditable(1, 1);
    f.click(1, 1);
    QLineEdit* edit = f.list.editBox();
    QVERIFY(edit);
    // The edit box opens exactly over the cell, holding the cell's text, and the click selects the
    // row. The list keeps ClickFocus.
    QCOMPARE(edit->geometry(), f.list.cellRect(1, 1));
    QCOMPARE(edit->text(), QString("30"));
    QCOMPARE(f.list.selectedRow(), 1);
    QCOMPARE(f.list.focusPolicy(), Qt::ClickFocus);
    edit->setText("45");
    // A click on a cell that is not editable stores the editor's value but leaves the editor open.
    f.click(0, 2); // not editable: the value is stored, the editor stays
    QCOMPARE(f.list.itemText(1, 1), QString("45"));
    QVERIFY(f.list.editBox());
}

void ListCtrlExtTest::validationRefusalKeepsTheEditorOpen()
{
    ListFixture f(2);
    f.addRow({"a", "15"});
    f.addRow({"b", "20"});
    f.list.makeCellEditable(0, 1);
    f.list.makeCellEditable(1, 1);
    // The window must be active, or the editor could never report focus for the QTRY_VERIFY below.
    f.list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    bool accept = false;
    int asked = 0;
    f.list.setValidationCallback([&] {
        ++asked;
        return accept;
    });
    f.click(0, 1);
    QPointer<QLineEdit> edit = f.list.editBox();
    QVERIFY(edit);
    edit->setText("999");
    // The validation callback is asked once when a click would leave the editor. A refusal keeps
    // the same editor object on row 0, stores nothing, and hands focus back to the editor.
    f.click(1, 1);
    QCOMPARE(asked, 1);
    QCOMPARE(f.list.editBox(), edit.data()); // the same editor stays open
    QCOMPARE(f.list.editRow(), 0);
    QCOMPARE(f.list.itemText(0, 1), QString("15")); // a refused value is not stored
    QTRY_VERIFY(edit->hasFocus());

    accept = true;
    // Once accepted, the value is stored, the old editor is deleted (the QPointer turns null), and
    // a new editor opens on the clicked cell.
    f.click(1, 1);
    QCOMPARE(f.list.itemText(0, 1), QString("999"));
    QVERIFY(edit.isNull()); // the old editor is gone
    QVERIFY(f.list.editBox());
    QCOMPARE(f.list.editRow(), 1);

    // A callback that ends the editing while refusing leaves nothing to refocus.
    f.list.setValidationCallback([&] {
        f.list.endEditing();
        return false;
    });
    // The row 1 editor opened with "20". Since the callback ends the editing itself, nothing is
    // stored and no editor remains to take focus.
    f.click(0, 1);
    QVERIFY(!f.list.editBox());
    QCOMPARE(f.list.itemText(1, 1), QString("20"));
}

void ListCtrlExtTest::clickOutsideRowsOnlyCommits()
{
    ListFixture f(2);
    f.addRow({"a", "15"});
    f.list.makeCellEditable(0, 1);
    f.click(0, 1);
    QVERIFY(f.list.editBox());
    f.list.editBox()->setText("16");
    // y = 250 lies in the empty viewport below the only row. The click stores "16" and the editor
    // stays open.
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 250));
    QCOMPARE(f.list.itemText(0, 1), QString("16"));
    QVERIFY(f.list.editBox());
    // Right of the last column: a row but no column.
    f.list.editBox()->setText("17");
    QTest::mouseClick(
        f.list.viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(f.list.cellRect(0, 1).right() + 10, f.list.cellRect(0, 1).center().y()));
    QCOMPARE(f.list.itemText(0, 1), QString("17"));
}

void ListCtrlExtTest::editorsCloseOnEndEditingAndDeleteRow()
{
    ListFixture f(2);
    f.addRow({"a", "1"});
    f.addRow({"b", "2"});
    f.addRow({"c", "3"});
    f.list.makeCellEditable(0, 1);
    f.list.makeCheckCell(2, 1, true);
    f.list.makeChoiceCell(1, 1, "1\n2\n");
    f.click(0, 1);
    QVERIFY(f.list.editBox());
    // Deleting the edited row closes its editor and resets editRow to -1. The choice and check
    // cells below move up one row with their rows.
    f.list.deleteRow(0);
    QVERIFY(!f.list.editBox());
    QCOMPARE(f.list.editRow(), -1);
    QCOMPARE(f.column(0), QStringList({"b", "c"}));
    QVERIFY(f.list.isChoiceCell(0, 1)); // cells follow their rows up
    QVERIFY(f.list.isCheckCell(1, 1));

    f.click(0, 1);
    QVERIFY(f.list.choiceBox());
    // endEditing closes the drop-down list and also ends the choice cell itself. The check cell
    // below is untouched, and a later click opens nothing.
    f.list.endEditing();
    QVERIFY(!f.list.choiceBox());
    QVERIFY(!f.list.isChoiceCell(0, 1));
    QVERIFY(f.list.isCheckCell(1, 1));
    f.click(0, 1);
    QVERIFY(!f.list.choiceBox()); // editing ended for good
}

void ListCtrlExtTest::commitWithoutEditorKeepsTheCell()
{
    ListFixture f(2);
    f.addRow({"a", "kept"});
    f.list.makeCellEditable(0, 1);
    f.click(0, 1);
    f.list.editBox()->setText("changed");
    f.list.endEditing(); // closes without storing
    // With no editor open, commitEditor changes no cell and editorText is empty.
    f.list.commitEditor();
    QCOMPARE(f.list.itemText(0, 1), QString("kept"));
    QCOMPARE(f.list.editorText(), QString());
}

void ListCtrlExtTest::plainClicksStillSelect()
{
    ListFixture f(2);
    f.addRow({"a", "1"});
    f.addRow({"b", "2"});
    // Row 0's check cell is in column 1, so the clicks on column 0 are plain label clicks.
    f.list.makeCheckCell(0, 1, false);
    f.click(1, 0);
    QCOMPARE(f.list.selectedRow(), 1);
    f.list.setValidationCallback([] { return true; });
    // Once a validation callback is set, a plain click no longer changes the selection, which
    // stays on row 1.
    f.click(0, 0);
    QCOMPARE(f.list.selectedRow(), 1); // with a validation callback the list keeps the click
}

void ListCtrlExtTest::drawsCheckMarksShadingAndGrid()
{
    ListFixture f(4);
    f.addRow({"a", "", "", "text"});
    f.addRow({"b", "", "", ""});
    f.list.makeCheckCell(0, 1, true);
    f.list.makeCheckCell(1, 1, false);
    f.list.shadeColumn(2);
    f.list.setGridLines(true);
    f.list.setShowSelectionAlways(false);
    const QImage image = f.shot();

    const QRect checked = f.list.cellRect(0, 1);
    const QRect unchecked = f.list.cellRect(1, 1);
    // The ticked cell draws a mark whose ink is centred within 2 pixels of the cell's centre; the
    // unticked cell draws no ink at all.
    QVERIFY2(inkSpan(image, checked.adjusted(1, 1, -2, -2)).first >= 0, "a mark is drawn");
    const auto mark = inkSpan(image, checked.adjusted(1, 1, -2, -2));
    QVERIFY(qAbs((mark.first + mark.second) / 2 - checked.center().x()) <= 2);
    QCOMPARE(inkSpan(image, unchecked.adjusted(1, 1, -2, -2)).first, -1);

    const QRect shaded = f.list.cellRect(1, 2);
    // The shaded column is filled grey (192, 192, 192) even in rows that hold no text.
    QCOMPARE(rgbAt(image, QPoint(shaded.center())), QColor(QColor(192, 192, 192)).rgb());
    const QColor grid = f.list.palette().color(QPalette::Mid);
    // Grid lines use the palette's Mid colour on each cell's right and bottom edge pixels.
    QCOMPARE(rgbAt(image, QPoint(checked.right(), checked.center().y())), QColor(grid).rgb());
    QCOMPARE(rgbAt(image, QPoint(checked.center().x(), checked.bottom())), QColor(grid).rgb());

    // Turning the grid and shading off again gives those same pixels the Base colour.
    f.list.setGridLines(false);
    f.list.unshadeColumn(2);
    const QImage plain = f.shot();
    QCOMPARE(rgbAt(plain, QPoint(shaded.center())),
             QColor(f.list.palette().color(QPalette::Base)).rgb());
    QCOMPARE(rgbAt(plain, QPoint(checked.right(), checked.center().y())),
             QColor(f.list.palette().color(QPalette::Base)).rgb());
}

void ListCtrlExtTest::shadedRowsModeShadesHeadingsNotSelection()
{
    ListFixture f(2);
    f.addRow({"Heading", ""});
    f.addRow({"row", "x"});
    f.list.markHeadingRow(0);
    f.list.setShowSelectionAlways(true);
    f.list.selectRow(1);
    const QColor highlight = f.list.palette().color(QPalette::Highlight);
    // A point 3 pixels in from the cell's bottom-right corner is clear of the left-aligned "x", so
    // it shows only the background.
    const QPoint blank = f.list.cellRect(1, 1).bottomRight() - QPoint(3, 3);
    QCOMPARE(rgbAt(f.shot(), blank), highlight.rgb());

    // In shaded-rows mode the heading row is grey and the selected row shows Base instead of the
    // highlight.
    f.list.setShadedRows(true);
    const QImage image = f.shot();
    QCOMPARE(rgbAt(image, QPoint(f.list.cellRect(0, 0).bottomRight() - QPoint(3, 3))),
             QColor(QColor(192, 192, 192)).rgb());
    QCOMPARE(rgbAt(image, QPoint(blank)), QColor(f.list.palette().color(QPalette::Base)).rgb());
}

void ListCtrlExtTest::checkBoxesShowWhereToTick()
{
    ListFixture f(3);
    f.addRow({"a", "", "text"});
    f.addRow({"b", "", "text"});
    f.list.setColumnWidth(1, 20);
    f.list.makeCheckCell(0, 1, true);
    f.list.makeCheckCell(1, 1, false);
    f.list.setShowSelectionAlways(false);
    // Without check boxes, an unticked cell in a 20-pixel column draws nothing.
    QCOMPARE(inkSpan(f.shot(), f.list.cellRect(1, 1).adjusted(1, 1, -2, -2)).first, -1);

    f.list.setCheckBoxes(true);
    const QImage image = f.shot();
    const QRect checked = f.list.cellRect(0, 1);
    const QRect unchecked = f.list.cellRect(1, 1);
    // The unticked cell shows its box and nothing inside it; the ticked one box and tick.
    const auto box = inkSpan(image, unchecked.adjusted(1, 1, -2, -2));
    QVERIFY2(box.first >= 0, "an unticked cell shows its box");
    // With check boxes on, the unticked cell's box spans 13 pixel columns (12 from first to last
    // ink) and is hollow at the centre.
    QCOMPARE(box.second - box.first, 12);
    QVERIFY(!isInk(image.pixel(unchecked.center())));
    // The tick may miss the exact centre pixel, so ink anywhere in the cell's inner area also
    // counts.
    QVERIFY(isInk(image.pixel(checked.center())) ||
            inkSpan(image, checked.adjusted(4, 4, -5, -5)).first >= 0);
}

void ListCtrlExtTest::checkCellsOfAShadedColumnStayShaded()
{
    ListFixture f(3);
    f.addRow({"a", "", ""});
    f.addRow({"b", "", ""});
    for (int row = 0; row < 2; ++row) {
        f.list.makeCheckCell(row, 1, row == 0);
        f.list.makeCheckCell(row, 2, row == 0);
    }
    f.list.shadeColumn(2);
    const QImage image = f.shot();
    const QRgb shade = QColor(192, 192, 192).rgb();
    const QRgb base = QColor(f.list.palette().color(QPalette::Base)).rgb();
    // Two pixels in from the top-left corner is clear of any mark, so it shows the cell's fill.
    const auto corner = [](const QRect& cell) { return cell.topLeft() + QPoint(2, 2); };

    for (int row = 0; row < 2; ++row)
        QCOMPARE(rgbAt(image, corner(f.list.cellRect(row, 2))), shade);
    // The ticked cell keeps its grey shade and still shows its mark; the check cell in the
    // unshaded column shows Base.
    QVERIFY2(inkSpan(image, f.list.cellRect(0, 2).adjusted(1, 1, -2, -2)).first >= 0,
             "the mark still shows on the shade");
    QCOMPARE(rgbAt(image, corner(f.list.cellRect(0, 1))), base);
}

void ListCtrlExtTest::printsThreeColumnsInTwoParts()
{
    // Three columns 300 wide. Labels are zero-padded to three digits, so no label is contained in
    // another ("Row 001" is not found inside "Row 010").
    ListFixture f(3, 300);
    f.list.setPrintTitle("Data log");
    for (int r = 0; r < 120; ++r)
        f.addRow({QString("Row %1").arg(r, 3, 10, QChar('0')), QString("v%1").arg(r),
                  QString("third %1").arg(r)});
    const QString path = m_tmp.filePath("parts.pdf");
    QVERIFY(f.list.printToPdf(path, testSettings()));

    // Scale 40 * 10 / 113: each column prints 1061 dots wide, the page is 2244 wide, so
    // columns 0 and 1 make part 1 and column 2 part 2; 120 rows fill three pages.
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 6);
    const char* footers[] = {"1/2 parts 1/3 pages", "2/2 parts 1/3 pages", "1/2 parts 2/3 pages",
                             "2/2 parts 2/3 pages", "1/2 parts 3/3 pages", "2/2 parts 3/3 pages"};
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(pages[i].contains(footers[i]), qPrintable(pages[i].right(200)));
        QVERIFY(pages[i].contains("03/04/26 05:06:07"));
        QVERIFY(pages[i].contains("Data log"));
        // Pages alternate parts: even indices hold part 1 (columns 0 and 1), odd ones part 2
        // (column 2), each with the title and footer.
        const bool first = i % 2 == 0;
        QCOMPARE(pages[i].contains("Col 0"), first);
        QCOMPARE(pages[i].contains("Col 1"), first);
        QCOMPARE(pages[i].contains("Col 2"), !first);
    }
    QVERIFY(pages[0].contains("Row 000"));
    QVERIFY(pages[0].contains("v0"));
    QVERIFY(pages[1].contains("third 0"));
    QVERIFY(!pages[1].contains("Row 000"));
    QVERIFY(pages[4].contains("Row 119"));
    QVERIFY(!pages[2].contains("Row 000"));
    // Every row is printed once per part.
    for (int r = 0; r < 120; ++r) {
        // Only part 1 prints column 0, so each label is found exactly once over all six pages.
        const QString label = QString("Row %1").arg(r, 3, 10, QChar('0'));
        int seen = 0;
        for (const QString& page : pages)
            seen += int(page.count(label));
        QCOMPARE(seen, 1);
    }
}

void ListCtrlExtTest::printsSubtitleInFirstLineWhenTitleEmpty()
{
    ListFixture f(2);
    f.list.setPrintSubtitle("Subtitle");
    f.addRow({"Cell", "x"});
    const QString path = m_tmp.filePath("subtitle.pdf");
    const CListPrintSettings settings = testSettings();
    QVERIFY(f.list.printToPdf(path, settings));
    // One line is trunc(17 * 40 * 10 / 113) = 60 dots at 300 dpi: 14.4 points.
    const double line = 60 * 72.0 / 300;
    // Word tops are measured from the top margin, so they can be compared with whole lines.
    const double top = settings.pageLayout.margins(QPageLayout::Point).top();
    double subtitle = -1, heading = -1, cell = -1;
    for (const Word& word : pdfWords(path, 1)) {
        if (word.text == "Subtitle")
            subtitle = word.yMin - top;
        else if (word.text == "Col")
            heading = word.yMin - top;
        else if (word.text == "Cell")
            cell = word.yMin - top;
    }
    // With no title, the subtitle takes the first line, the column headings the second, and the
    // cells start on the third.
    QVERIFY2(subtitle >= 0 && subtitle < line, qPrintable(QString::number(subtitle)));
    QVERIFY2(heading >= line && heading < 2 * line, qPrintable(QString::number(heading)));
    QVERIFY2(cell >= 2 * line, qPrintable(QString::number(cell)));
}

void ListCtrlExtTest::printAsksForPrinterAndFont()
{
    ListFixture f(2);
    f.addRow({"asked", "x"});
    f.list.setPrintTitle("Asked");
    const QString path = m_tmp.filePath("asked.pdf");
    int printerAsked = 0, fontAsked = 0;
    bool giveFont = false;
    bool startFontKnown = true;
    CListPrintPrompts prompts;
    // The printer prompt fills in PDF output to the temporary path. It refuses the first time and
    // accepts from the second call on.
    prompts.choosePrinter = [&](QPrinter& printer, QWidget*) {
        ++printerAsked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return printerAsked > 1;
    };
    // The font prompt always replaces the font with the 40-pixel DejaVu Sans, but it accepts only
    // when giveFont is true.
    prompts.chooseFont = [&](QFont& font, QWidget*) {
        ++fontAsked;
        startFontKnown &= !font.family().isEmpty(); // starts from the interface font
        font = DejaVuSans(40);
        return giveFont;
    };
    f.list.setPrintPrompts(prompts);

    // A refused printer ends the print before the font is asked for, and no file is written.
    QVERIFY(!f.list.print()); // printer dialog cancelled
    QCOMPARE(fontAsked, 0);
    QVERIFY(!QFile::exists(path));
    // The printer is accepted this time, but the refused font still ends the print without a file.
    QVERIFY(!f.list.print()); // font dialog cancelled
    QCOMPARE(fontAsked, 1);
    QVERIFY(!QFile::exists(path));
    giveFont = true;
    QVERIFY(f.list.print());
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains("asked"));
    QVERIFY(pages[0].contains("1/1 parts 1/1 pages"));
    QVERIFY(startFontKnown);
}

void ListCtrlExtTest::printFailsQuietlyWhenDocumentCannotStart()
{
    ListFixture f(1);
    f.addRow({"a"});
    const QString path = m_tmp.filePath("missing-dir/out.pdf");
    // The directory does not exist, so the PDF cannot start: printToPdf returns false and leaves
    // no file.
    QVERIFY(!f.list.printToPdf(path, testSettings()));
    QVERIFY(!QFile::exists(path));
}

void ListCtrlExtTest::printFontHeightIsInPrinterUnits()
{
    QFont points("DejaVu Sans");
    points.setPointSizeF(10);
    // A point size is converted and rounded: 10 points at 600 dots per inch is 83.3 dots, giving
    // 83, and at 300 it is 41.7, giving 42. A pixel-size font gives its pixel size at any
    // resolution.
    QCOMPARE(CListPrintJob::fontHeight(points, 600), 83);
    QCOMPARE(CListPrintJob::fontHeight(points, 300), 42);
    QCOMPARE(CListPrintJob::fontHeight(DejaVuSans(40), 600), 40);

    // A 13.5-point font at 600 dpi is 113 dots high: scale 10, lines of 170 dots.
    ListFixture f(1);
    f.list.setPrintTitle("Title");
    f.addRow({"row"});
    QFont font = DejaVuSans(12);
    font.setPointSizeF(13.5);
    CListPrintSettings settings = testSettings();
    settings.font = font;
    settings.resolution = 600;
    const QString path = m_tmp.filePath("points.pdf");
    QVERIFY(f.list.printToPdf(path, settings));
    // At 600 dots per inch, one 170-dot line is 20.4 points. The title takes the first line, so
    // the heading "Col" must start within the second.
    const double line = 170 * 72.0 / 600;
    const double top = settings.pageLayout.margins(QPageLayout::Point).top();
    bool found = false;
    for (const Word& word : pdfWords(path, 1)) {
        if (word.text == "Col") {
            found = true;
            QVERIFY2(word.yMin - top >= line && word.yMin - top < 2 * line,
                     qPrintable(QString::number(word.yMin - top)));
        }
    }
    QVERIFY(found);
}

void ListCtrlExtTest::printsARowTallerThanThePageOnAPageOfItsOwn()
{
    // A 2000-pixel image makes every row 2000 pixels high: 7079 dots at the test's scale,
    // more than the 3031 an A4 page has between the column headings and the footer.
    ListFixture f(1, 300);
    // The small image is transparent, so it adds height to each row but no ink.
    QImage tall(8, 2000, QImage::Format_ARGB32);
    tall.fill(Qt::transparent);
    f.list.setSmallImages({tall});
    for (const char* label : {"First", "Second", "Third"})
        f.addRow({label});
    const QString path = m_tmp.filePath("tall.pdf");
    const CListPrintSettings settings = testSettings();
    QVERIFY(f.list.printToPdf(path, settings));

    const QStringList pages = pdfPages(path);
    // Each of the three rows gets a page of its own, with the footer numbering the pages 1/3 to
    // 3/3.
    QCOMPARE(pages.size(), 3);
    const char* labels[] = {"First", "Second", "Third"};
    const double dot = 72.0 / 300;
    const double top = settings.pageLayout.margins(QPageLayout::Point).top();
    // The footer takes two 60-dot lines at the bottom of the paint rectangle.
    const double footerTop =
        settings.pageLayout.paintRect(QPageLayout::Point).height() - 2 * 60 * dot;
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(pages[i].contains(QString("1/1 parts %1/3 pages").arg(i + 1)),
                 qPrintable(pages[i]));
        bool seen = false;
        for (const Word& word : pdfWords(path, i + 1)) {
            if (word.text != labels[i])
                continue;
            seen = true;
            // The row is printed in the space the page has, so its label is not cut off
            // by the footer.
            const double bottom = word.yMin - top + 40 * dot;
            QVERIFY2(bottom <= footerTop, qPrintable(QString::number(bottom)));
        }
        QVERIFY2(seen, labels[i]);
    }
}

void ListCtrlExtTest::demoShowsEveryCellKind()
{
    CListCtrlExt list;
    FillDemoList(list);
    list.resize(700, 150);
    list.show();
    // Every cell is checked for each kind; it is enough for each kind to appear in some cell.
    bool check = false, button = false, choice = false, editable = false, heading = false;
    for (int r = 0; r < list.rowCount(); ++r) {
        for (int c = 0; c < list.columnCount(); ++c) {
            check |= list.isCheckCell(r, c);
            button |= list.isButtonCell(r, c);
            choice |= list.isChoiceCell(r, c);
            editable |= list.isEditable(r, c);
        }
    }
    const CListContents contents = list.contents();
    heading = contents.cells.isHeadingRow(0);
    QVERIFY(check && button && choice && editable && heading);
    // Row 1 has both a small image and a state image set, so neither index is negative.
    QVERIFY(contents.rows[1].image >= 0 && contents.rows[1].stateImage >= 0);
    const QImage image = list.grab().toImage();
    QVERIFY(image.save(m_tmp.filePath("demo.png")));
    // Row 1 shows its state image (a blue box), then its small image (a red disc).
    const QImage rows = list.viewport()->grab().toImage();
    const QRect label = list.cellRect(1, 0);
    // The state image is read 6 pixels in from the cell's left edge, and the disc at 22 pixels in,
    // which lies inside the small image drawn after the state image.
    QCOMPARE(rgbAt(rows, QPoint(label.left() + 6, label.center().y())), qRgb(70, 110, 200));
    const QColor disc(rgbAt(rows, QPoint(label.left() + 14 + 8, label.center().y())));
    QVERIFY2(disc.red() > 150 && disc.green() < 60, qPrintable(disc.name()));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(ListCtrlExtTest)
#include "tst_listctrlext.moc"
