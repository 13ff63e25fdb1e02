// The list control's plain logic: cell sets, choices, fitting, sorting, print layout.
#include "listctrl/listcellsets.h"
#include "listctrl/listprintjob.h"
#include "listctrl/listprintlayout.h"
#include "listctrl/listsort.h"
#include "listctrl/listtextfit.h"
#include "shell/languagetable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <climits>

namespace {

// --- cell sets ----------------------------------------------------------------------------

TEST(ListCellSets, MembershipAndEndEditing)
{
    // Heading rows and shaded columns are kept apart from the clickable kinds, so they alone leave
    // hasClickableCells false. After endEditing only the button and check cells remain, and they
    // are enough to keep it true.
    CListCellSets cells;
    EXPECT_FALSE(cells.hasClickableCells());
    cells.markHeadingRow(2);
    cells.shadeColumn(1);
    EXPECT_FALSE(cells.hasClickableCells()) << "heading rows and shading are not clickable";
    cells.makeEditable(1, 2);
    cells.makeButton(3, 1);
    cells.makeCheck(4, 1);
    // The choices are given as line-feed-terminated text, the form ParseChoices reads below.
    cells.makeChoice(5, 2, "a\nb\n");
    EXPECT_TRUE(cells.isHeadingRow(2));
    EXPECT_FALSE(cells.isHeadingRow(1));
    EXPECT_TRUE(cells.isEditable(1, 2));
    EXPECT_FALSE(cells.isEditable(2, 1)) << "row and column are not interchangeable";
    EXPECT_TRUE(cells.isButton(3, 1));
    EXPECT_TRUE(cells.isCheck(4, 1));
    EXPECT_TRUE(cells.isChoice(5, 2));
    EXPECT_FALSE(cells.isChoice(5, 1));
    EXPECT_TRUE(cells.isShadedColumn(1));
    cells.unshadeColumn(1);
    EXPECT_FALSE(cells.isShadedColumn(1));

    // endEditing drops the editable and choice cells together, so the next edit starts with none.
    // Button and check cells stay where they are.
    cells.endEditing();
    EXPECT_FALSE(cells.isEditable(1, 2));
    EXPECT_FALSE(cells.isChoice(5, 2));
    EXPECT_TRUE(cells.isButton(3, 1)) << "button cells outlive editing";
    EXPECT_TRUE(cells.isCheck(4, 1)) << "check cells outlive editing";
    EXPECT_TRUE(cells.hasClickableCells());
}

// Making the same cell a choice twice replaces its text instead of adding a second entry. A cell
// that was never made a choice answers with empty text.
TEST(ListCellSets, NewestChoicesWin)
{
    CListCellSets cells;
    cells.makeChoice(1, 1, "old\n");
    cells.makeChoice(1, 1, "new\n");
    EXPECT_EQ(cells.choicesText(1, 1), "new\n");
    EXPECT_EQ(cells.choicesText(1, 2), "");
}

// The sets are keyed by row number. Removal, insertion, reordering and clearing must therefore
// shift or drop the stored rows so each mark stays with its data, while column shading stays put.
TEST(ListCellSets, SetsFollowTheirRows)
{
    CListCellSets cells;
    cells.markHeadingRow(0);
    cells.makeCheck(1, 2);
    cells.makeEditable(2, 1);
    cells.makeChoice(3, 1, "x\n");
    cells.shadeColumn(2);

    cells.rowRemoved(1); // the check cell's row goes, later rows move up
    EXPECT_TRUE(cells.isHeadingRow(0));
    // The check lived on the removed row, so it is gone rather than moved to row 1. The editable
    // cell at row 2 and the choice at row 3 each move up by one.
    EXPECT_FALSE(cells.isCheck(1, 2));
    EXPECT_TRUE(cells.isEditable(1, 1));
    EXPECT_TRUE(cells.isChoice(2, 1));

    cells.rowInserted(0); // everything moves down
    EXPECT_TRUE(cells.isHeadingRow(1));
    EXPECT_TRUE(cells.isEditable(2, 1));
    EXPECT_TRUE(cells.isChoice(3, 1));
    // The inserted row 0 is new and carries no mark.
    EXPECT_FALSE(cells.isHeadingRow(0));

    // Rows 0..3 reversed: old row 3 becomes row 0, and so on.
    cells.rowsReordered({3, 2, 1, 0});
    // Traced: the choice at row 3 goes to 0, the editable cell at row 2 goes to 1, and the heading
    // at row 1 goes to 2.
    EXPECT_TRUE(cells.isChoice(0, 1));
    EXPECT_TRUE(cells.isEditable(1, 1));
    EXPECT_TRUE(cells.isHeadingRow(2));
    EXPECT_TRUE(cells.isShadedColumn(2)) << "columns do not move with rows";

    // rowsCleared drops the heading and the remaining editable and choice cells, so nothing
    // clickable is left.
    cells.rowsCleared();
    EXPECT_FALSE(cells.isHeadingRow(2));
    EXPECT_FALSE(cells.hasClickableCells());
}

// One ParseChoices case: name becomes the test's name suffix, text is the raw choice text, and
// expected holds the parsed items.
struct ChoicesCase {
    const char* name;
    QString text;
    QStringList expected;
};

class ParseChoicesTest : public ::testing::TestWithParam<ChoicesCase> {};

TEST_P(ParseChoicesTest, Parses)
{
    EXPECT_EQ(ParseChoices(GetParam().text), GetParam().expected);
}

// An item counts only when a line feed ends it, so a last piece without one is dropped and text
// with no line feed gives nothing. An empty piece, including one made by a leading line feed, ends
// the list there. Blanks inside items are kept.
INSTANTIATE_TEST_SUITE_P(
    Choices, ParseChoicesTest,
    ::testing::Values(ChoicesCase{"TwoWithLastLineFeed", "Yes\nNo\n", {"Yes", "No"}},
                      ChoicesCase{"TwoWithoutLastLineFeed", "Yes\nNo", {"Yes"}},
                      ChoicesCase{"LeadingLineFeedGivesNone", "\nYes\nNo\n", {}},
                      ChoicesCase{"EmptyPieceEndsTheList", "a\n\nb\n", {"a"}},
                      ChoicesCase{"Empty", "", {}}, ChoicesCase{"NoLineFeedAtAll", "Only", {}},
                      ChoicesCase{"BlanksKept", " On \nOff\n", {" On ", "Off"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- fitting ------------------------------------------------------------------------------

struct FitCase {
    // The room for text is width minus margin, taken once. "abcd" is 40 wide and fits 44 - 4 = 40
    // exactly.
    const char* name;
    QString text;
    int width;
    int margin;
    QString expected;
};

class FitTextTest : public ::testing::TestWithParam<FitCase> {};

// Every character (UTF-16 unit) is 10 wide, so "..." is 30.
TEST_P(FitTextTest, Fits)
{
    const FitCase& c = GetParam();
    const FittedText fitted =
        FitText(c.text, c.width, c.margin, [](const QString& s) { return int(s.size()) * 10; });
    EXPECT_EQ(fitted.text, c.expected);
    // shortened must be true exactly when the text changed, so a text that fits whole reports
    // false.
    EXPECT_EQ(fitted.shortened, c.expected != c.text);
}

// CellMargin: 80 - 12 = 68 leaves room for "abc..." (60) but not "abcd..." (70). OnePixelShort,
// KeepsOneCharacter and NegativeWidth keep one character before the dots even when "a..." (40) is
// wider than the room. In the surrogate case, three UTF-16 units plus dots would be 60 and fit in
// 65, but that would split the second pair. The result therefore falls back to one whole pair, 50.
INSTANTIATE_TEST_SUITE_P(
    Texts, FitTextTest,
    ::testing::Values(FitCase{"FitsExactly", "abcd", 44, 4, "abcd"},
                      FitCase{"OnePixelShort", "abcd", 43, 4, "a..."},
                      FitCase{"CellMargin", "abcdefgh", 80, 12, "abc..."},
                      FitCase{"KeepsOneCharacter", "abcdef", 10, 4, "a..."},
                      FitCase{"EmptyStaysEmpty", "", 0, 12, ""},
                      FitCase{"NegativeWidth", "ab", -5, 4, "a..."},
                      // Cutting between the halves of a pair would leave half a character.
                      FitCase{"SurrogatePairsStayWhole", QString::fromUtf8("😀😀😀😀"), 65, 0,
                              QString::fromUtf8("😀...")}),
    [](const auto& info) { return std::string(info.param.name); });

// FittedAlignment keeps only the horizontal part of the asked alignment, dropping AlignVCenter,
// and only for an unshortened text. A shortened text goes left in both cases shown.
TEST(FitText, AlignmentHoldsOnlyForWholeTexts)
{
    EXPECT_EQ(FittedAlignment(Qt::AlignHCenter, {"abc", false}), Qt::AlignHCenter);
    EXPECT_EQ(FittedAlignment(Qt::AlignRight | Qt::AlignVCenter, {"abc", false}), Qt::AlignRight);
    EXPECT_EQ(FittedAlignment(Qt::AlignHCenter, {"a...", true}), Qt::AlignLeft);
    EXPECT_EQ(FittedAlignment(Qt::AlignRight, {"a...", true}), Qt::AlignLeft);
}

// --- sorting ------------------------------------------------------------------------------

TEST(ListSort, HeadingClicksAlternateDirection)
{
    // -1 as the column means nothing is sorted yet.
    CListSort sort;
    EXPECT_EQ(sort.column(), -1);
    const struct {
        int clicked, column, direction;
    } steps[] = {{2, 2, 1}, {2, 2, -1}, {2, 2, 1}, {0, 0, 1}, {0, 0, -1}, {2, 2, 1}};
    for (const auto& step : steps) {
        EXPECT_EQ(sort.clickColumn(step.clicked), step.column);
        EXPECT_EQ(sort.direction(), step.direction) << "after a click on " << step.clicked;
    }
}

// With a fixed column, clicks are ignored. clickColumn returns the column set by setColumn, or -1
// when none is set, and the direction stays as set, even when the fixed column itself is clicked.
TEST(ListSort, FixedColumnIgnoresTheClickedOne)
{
    CListSort sort;
    sort.setFixedColumn(true);
    EXPECT_EQ(sort.clickColumn(1), -1) << "nothing remembered yet";
    sort.setColumn(3, -1);
    EXPECT_EQ(sort.clickColumn(1), 3);
    EXPECT_EQ(sort.clickColumn(3), 3);
    EXPECT_EQ(sort.direction(), -1) << "a fixed column keeps its direction";
}

// numericOn is the list-wide switch and columnNumeric marks column 1 numeric. Sorting is on column
// 1, so both must be on for the texts to compare as numbers.
struct CompareCase {
    const char* name;
    QString a, b;
    bool numericOn;
    bool columnNumeric;
    int direction;
    int expected;
};

class CompareTextsTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTextsTest, Compares)
{
    const CompareCase& c = GetParam();
    CListSort sort;
    sort.setNumeric(c.numericOn);
    if (c.columnNumeric)
        sort.addNumericColumn(1);
    // Column 4 is always numeric. The cases where column 1 is not numeric show that another
    // numeric column does not make the sorted one numeric.
    sort.addNumericColumn(4);
    sort.setColumn(1, c.direction);
    // Expected results are -1, 0 or 1 with the direction already applied. "9" against "10" gives
    // -1 as numbers ascending and 1 descending.
    EXPECT_EQ(sort.compareTexts(c.a, c.b), c.expected);
}

// As text, "9" sorts after "10" because '9' is above '1', and "a" after "B" because comparison is
// case-sensitive. As numbers a non-number reads as 0, so "abc" sorts before "1", and "007" equals
// "7". Equal texts give 0 in either direction.
INSTANTIATE_TEST_SUITE_P(
    Texts, CompareTextsTest,
    ::testing::Values(CompareCase{"NineBeforeTenNumeric", "9", "10", true, true, 1, -1},
                      CompareCase{"TenBeforeNineAsText", "9", "10", false, false, 1, 1},
                      CompareCase{"ColumnNotNumeric", "9", "10", true, false, 1, 1},
                      CompareCase{"NumericSortingOff", "9", "10", false, true, 1, 1},
                      CompareCase{"Descending", "9", "10", true, true, -1, 1},
                      CompareCase{"BlanksTrimmed", "  9 ", "10", true, true, 1, -1},
                      CompareCase{"Negative", "-5", "3", true, true, 1, -1},
                      CompareCase{"NotANumberIsZero", "abc", "1", true, true, 1, -1},
                      CompareCase{"EqualNumbers", "007", "7", true, true, 1, 0},
                      CompareCase{"CaseMatters", "a", "B", false, false, 1, 1},
                      CompareCase{"Equal", "x", "x", false, false, -1, 0},
                      CompareCase{"PrefixFirst", "ab", "abc", false, false, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListSort, NumericValues)
{
    // NumericCellValue trims blanks, reads a leading integer with an optional sign and stops at
    // the first non-digit, so "12 V" gives 12. Empty text gives 0, and values out of int range
    // clamp to INT_MAX or INT_MIN.
    EXPECT_EQ(NumericCellValue("  42  "), 42);
    EXPECT_EQ(NumericCellValue("12 V"), 12);
    EXPECT_EQ(NumericCellValue("+8"), 8);
    EXPECT_EQ(NumericCellValue(""), 0);
    EXPECT_EQ(NumericCellValue("99999999999999999999"), INT_MAX);
    EXPECT_EQ(NumericCellValue("-99999999999999999999"), INT_MIN);
}

TEST(ListSort, OrderIsStable)
{
    // order returns row indices sorted by the comparator, and rows with equal keys keep their
    // input order. Key 0 is row 4, key 1 is rows 1 then 3, and key 2 is rows 0 then 2. Zero rows
    // give an empty list.
    const QList<int> keys{2, 1, 2, 1, 0};
    const QList<int> order =
        CListSort::order(5, [&keys](int a, int b) { return keys[a] - keys[b]; });
    EXPECT_EQ(order, (QList<int>{4, 1, 3, 0, 2}));
    EXPECT_TRUE(CListSort::order(0, [](int, int) { return 0; }).isEmpty());
}

// --- print layout -------------------------------------------------------------------------

using Span = CListPrintLayout::Span;

// line, heading and row are the expected scaled heights. parts are spans of columns and pages are
// spans of rows, each written as start and count.
struct LayoutCase {
    const char* name;
    CListPrintLayout::Input input;
    int line;
    int heading;
    int row;
    QList<Span> parts;
    QList<Span> pages;
};

// Builds a layout input on a fixed 2244 by 3271 page. The defaults, font height 113 and row height
// 20, give the scale of 10 the cases use.
CListPrintLayout::Input page(QList<int> widths, int rows, int fontHeight = 113, bool title = true,
                             bool subtitle = true, int rowHeight = 20)
{
    CListPrintLayout::Input in;
    in.columnWidths = std::move(widths);
    in.rowHeight = rowHeight;
    in.rowCount = rows;
    in.fontHeight = fontHeight;
    in.pageWidth = 2244;
    in.pageHeight = 3271;
    in.hasTitle = title;
    in.hasSubtitle = subtitle;
    return in;
}

CListPrintLayout::Input pageWidth(CListPrintLayout::Input in, int width)
{
    // In ExactWidthStillFits, 112 + 112 scale to 2240, equal to this width, and still share one
    // part; the 100 column starts the next part.
    in.pageWidth = width;
    return in;
}

class PrintLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Three 100-wide columns scale to 1000 each, so 2244 holds two and the third starts a second part.
// 25 rows at 12 a page give 12, 12 and 1. The three lines of 170 are always taken: with no heading
// lines a page holds (3271 - 510) / 200 = 13 rows, and with a subtitle only (3271 - 510 - 170) /
// 200 = 12. A 300-wide column gets a part of its own, and zero rows still yield one empty page.
TEST_P(PrintLayoutTest, Splits)
{
    const LayoutCase& c = GetParam();
    const CListPrintLayout layout(c.input);
    EXPECT_EQ(layout.lineHeight(), c.line);
    EXPECT_EQ(layout.headingHeight(), c.heading);
    // A row that scales taller than the space for rows is cut to that space: 400 * 10 = 4000
    // becomes 2421, so each page prints one row.
    EXPECT_EQ(layout.rowHeight(), c.row);
    EXPECT_EQ(layout.parts(), c.parts);
    EXPECT_EQ(layout.pages(), c.pages);
}

// With font height 113 the scale is 10: a line is 170, a 20-pixel row 200. With title
// and subtitle a page holds (3271 - 3 * 170 - 340) / 200 = 12 rows.
INSTANTIATE_TEST_SUITE_P(
    Pages, PrintLayoutTest,
    ::testing::Values(LayoutCase{"ThreeColumnsInTwoParts",
                                 page({100, 100, 100}, 25),
                                 170,
                                 340,
                                 200,
                                 {{0, 2}, {2, 1}},
                                 {{0, 12}, {12, 12}, {24, 1}}},
                      LayoutCase{
                          "OnePart", page({50, 50, 50}, 12), 170, 340, 200, {{0, 3}}, {{0, 12}}},
                      LayoutCase{"ExactWidthStillFits",
                                 pageWidth(page({112, 112, 100}, 1), 2240),
                                 170,
                                 340,
                                 200,
                                 {{0, 2}, {2, 1}},
                                 {{0, 1}}},
                      LayoutCase{"ColumnWiderThanPage",
                                 page({300, 50, 60}, 0),
                                 170,
                                 340,
                                 200,
                                 {{0, 1}, {1, 2}},
                                 {{0, 0}}},
                      LayoutCase{"SubtitleOnly",
                                 page({10}, 13, 113, false, true),
                                 170,
                                 170,
                                 200,
                                 {{0, 1}},
                                 {{0, 12}, {12, 1}}},
                      LayoutCase{"NoHeadingLines",
                                 page({10}, 14, 113, false, false),
                                 170,
                                 0,
                                 200,
                                 {{0, 1}},
                                 {{0, 13}, {13, 1}}},
                      // 13 * 10 / 113 = 1.1504...: every product is truncated.
                      LayoutCase{"ScreenFontTruncates",
                                 page({87, 87}, 3, -13, true, false, 17),
                                 19,
                                 19,
                                 19,
                                 {{0, 2}},
                                 {{0, 3}}},
                      // Printed in the 3271 - 3 * 170 - 340 = 2421 a page has for rows.
                      LayoutCase{"RowTallerThanPage",
                                 page({10}, 2, 113, true, true, 400),
                                 170,
                                 340,
                                 2421,
                                 {{0, 1}},
                                 {{0, 1}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// columnPlaces gives each column's scaled left and width, counted from the part's start. Part 0
// holds 100 and 120 (2200), and its second column starts at 100 * 10 = 1000. The 300 column scales
// to 3000 and is cut to 2244. A part index past the last gives an empty list.
TEST(PrintLayout, ColumnPlacesOfParts)
{
    const CListPrintLayout layout(page({100, 120, 100, 300}, 1));
    const auto first = layout.columnPlaces(0);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].left, 0);
    EXPECT_EQ(first[1].left, 1000);
    EXPECT_EQ(first[1].width, 1200);
    const auto second = layout.columnPlaces(1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].column, 2);
    // A column wider than the page is cut at its edge rather than left out.
    const auto third = layout.columnPlaces(2);
    ASSERT_EQ(third.size(), 1);
    EXPECT_EQ(third[0].column, 3);
    EXPECT_EQ(third[0].width, 2244);
    EXPECT_TRUE(layout.columnPlaces(3).isEmpty());
    // Rows start below the 340 of heading lines plus one more 170 line, and footerTop sits 340
    // above the page's bottom.
    EXPECT_EQ(layout.rowsTop(), 340 + 170);
    EXPECT_EQ(layout.footerTop(), 3271 - 340);
}

// --- footer -------------------------------------------------------------------------------

TEST(PrintFooter, FormatsPartsPagesAndTime)
{
    // The first pair fills the parts and the second the pages. The date is month/day/two-digit
    // year, then the time.
    EXPECT_EQ(FormatPrintFooter(2, 2, 1, 3), "2/2 parts 1/3 pages");
    EXPECT_EQ(FormatPrintDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
              "03/04/26 05:06:07");
}

// The language file gives the English pattern in brackets and its translation on the next line.
// Loading that language changes the footer, and the test then loads EN and restores the previous
// directory so later tests see the default text.
TEST(PrintFooter, GoesThroughTheLanguageTable)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("DE.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[%d/%d parts %d/%d pages]\nTeil %d/%d, Seite %d/%d\n");
    file.close();
    LanguageTable& table = languageTable();
    const QString before = table.directory();
    table.setDirectory(dir.path() + "/");
    ASSERT_TRUE(table.load("DE"));
    EXPECT_EQ(FormatPrintFooter(2, 2, 1, 3), "Teil 2/2, Seite 1/3");
    ASSERT_TRUE(table.load("EN"));
    table.setDirectory(before);
}

} // namespace
