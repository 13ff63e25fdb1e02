/*
 * Tests how variables are laid out in the variables page's table. VariableRows::layOut takes each
 * variable's category and gives the row count, the row of each category heading and the row of
 * each variable. Shown categories are placed in a fixed order with a blank row between them. The
 * page tests build a real model and check the value column's width against the row count, the
 * formatted value texts and the state images, and check that RefreshVariable picks up new values.
 */
#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "pages/variablespage.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

struct RowsCase {
    const char* name;
    QStringList categories;
    int rowCount;
    // One entry per heading slot in fixed order; the cases place Input at index 0, Battery at 2
    // and System at 4.
    QList<int> headingRow;
    // One entry per variable, -1 where its category has no slot or the case does not match.
    QList<int> variableRow;
};

class Rows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(Rows, CategoriesInOrderWithABlankRowBetween)
{
    const VariableRows rows = VariableRows::layOut(GetParam().categories);
    EXPECT_EQ(rows.rowCount, GetParam().rowCount);
    EXPECT_EQ(rows.headingRow, GetParam().headingRow);
    EXPECT_EQ(rows.variableRow, GetParam().variableRow);
}

// Out-of-order case: Input heading 0, its variables 1 and 2, blank row 3, Battery heading 4, its
// variables 5 and 6, giving seven rows.
INSTANTIATE_TEST_SUITE_P(
    Tables, Rows,
    ::testing::Values(
        RowsCase{"TwoCategoriesOutOfOrder",
                 {"Battery", "Input", "Battery", "Input"},
                 7,
                 {0, -1, 4, -1, -1},
                 {5, 1, 6, 2}},
        RowsCase{"UnknownCategoryNotShown",
                 {"Input", "Unknown", "System"},
                 5,
                 {0, -1, -1, -1, 3},
                 {1, -1, 4}},
        RowsCase{"CaseMatters", {"input"}, 1, {-1, -1, -1, -1, -1}, {-1}},
        RowsCase{"NoneShownGivesBlankRows", {"Other", "Other"}, 2, {-1, -1, -1, -1, -1}, {-1, -1}},
        RowsCase{"Empty", {}, 0, {-1, -1, -1, -1, -1}, {}}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// Builds count records of nine comma-separated fields, joined into one flat list like the literal
// definitions below; variable j gets value j*10 and j % 3 as its last field.
QString definitions(int count, const char* category)
{
    QStringList records;
    for (int j = 0; j < count; ++j)
        records
            << QString("%1,Var %1,%2,0,111,0,V,%3,%4").arg(j).arg(category).arg(j * 10).arg(j % 3);
    return records.join(',');
}

int valueColumnWidth(int variables)
{
    UpsDataModel model;
    model.applyDefinitions(definitions(variables, "Input").toStdString(), 2);
    CVariablesPage page(model);
    // All the variables are under Input, so the table has one heading plus one row per variable.
    EXPECT_EQ(page.list()->rowCount(), variables + 1) << "with the heading";
    return page.list()->columnWidth(2);
}

TEST(VariablesPage, ValueColumnMakesRoomForTheScrollBarFromSeventeenRows)
{
    // 15 variables make sixteen rows and 16 make seventeen; from seventeen rows the value column
    // gives up kScrollBarRoom.
    const int sixteenRows = valueColumnWidth(15);
    EXPECT_EQ(valueColumnWidth(16), sixteenRows - CVariablesPage::kScrollBarRoom);
}

TEST(VariablesPage, HeadingsValuesAndStateIcons)
{
    UpsDataModel model;
    model.applyDefinitions("0,Input Voltage,Input,1,111,1,V,229.94,3,"
                           "1,Battery Status,Battery,2,000,0,OK|Weak,1,2,"
                           "2,Battery Capacity,Battery,0,111,0,%,97,1",
                           2);
    CVariablesPage page(model);
    const QList<CListRow> rows = page.list()->contents().rows;
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].text(1), "Input Variables");
    EXPECT_EQ(rows[1].text(1), "Input Voltage");
    EXPECT_EQ(rows[1].text(2), "229.9 V");
    EXPECT_EQ(rows[2].text(1), "");
    EXPECT_EQ(rows[3].text(1), "Battery Variables");
    // Battery Status has OK|Weak in the units field, and its value 1 picks Weak.
    EXPECT_EQ(rows[4].text(2), "Weak") << "a choice has no units";
    // The last field of each record becomes the row image: 2 for Battery Status, 1 for Battery
    // Capacity.
    EXPECT_EQ(rows[4].image, 2);
    EXPECT_EQ(rows[5].image, 1);

    // Fields are variable, value and image: variable 2 now reads 12 with image 2, and
    // RefreshVariable is false for variable 3, which has no row.
    model.applyValues("2,12,2");
    EXPECT_TRUE(page.RefreshVariable(2));
    EXPECT_FALSE(page.RefreshVariable(3));
    EXPECT_EQ(page.list()->contents().rows[5].text(2), "12 %");
    EXPECT_EQ(page.list()->contents().rows[5].image, 2);
}

} // namespace
