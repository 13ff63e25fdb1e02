// The parameter rows, the value check and the execute request of Execute Command.
#include "control/commandform.h"

#include "shell/datedisplay.h"
#include "shell/gwmessagebox.h"

#include <gtest/gtest.h>

namespace {

// Builds one parameter with a fixed description. For dates, a bound of 0 shows as empty text and
// limits nothing, as the date cases and BoundTextsPerKind rely on; for integers, 0 is an ordinary
// bound.
CommandParameter param(CommandParameter::Kind kind, const QString& value, double low = 0,
                       double high = 0, int interval = 1, const QString& choices = {})
{
    CommandParameter p;
    p.kind = kind;
    p.defaultValue = value;
    p.description = QStringLiteral("Value");
    p.minimum = low;
    p.maximum = high;
    p.interval = interval;
    p.choices = choices;
    return p;
}

// One case for the value check: the parameter, the text typed, the scripted answers, the expected
// verdict and the expected box texts.
struct CheckCase {
    const char* name;
    CommandParameter parameter;
    QString text;
    QList<int> answers; // for the boxes that ask
    bool valid;
    QStringList told; // the boxes' texts, in order
    // The same format goes to parameterRows and to the check; 0 reads dates as MM/DD/YYYY, 2 reads
    // them as DD/MM/YYYY, and the month-name format accepts no typed date.
    int dateFormat = 0;
};

class ValueCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ValueCheck, VerdictAndMessages)
{
    const CheckCase& c = GetParam();
    QStringList told;
    QList<int> answers = c.answers;
    // Every box text is recorded, and the answer comes from the scripted list, or is IdOk once the
    // list runs out; the unsigned argument is ignored.
    const CommandValueCheck check(c.dateFormat, [&](const QString& text, unsigned) {
        told << text;
        return answers.isEmpty() ? int(GwMessageBox::IdOk) : answers.takeFirst();
    });
    // The definition fills only slot 0, so parameterRows yields exactly one row, whose bound texts
    // feed the check as the dialog would pass them.
    const QList<ParameterRow> rows = parameterRows(
        [&] {
            CommandDefinition d;
            d.parameters[0] = c.parameter;
            return d;
        }(),
        c.dateFormat);
    ASSERT_EQ(rows.size(), 1);
    // The check is given the row's minimum and maximum texts, not the raw numbers, so the verdict
    // depends on how those texts were formatted.
    EXPECT_EQ(check.check(c.parameter, c.text, rows[0].minimumText, rows[0].maximumText), c.valid);
    EXPECT_EQ(told, c.told);
}

// These messages are shared by several cases; the interval text names the interval 3 used below.
const QString kInterval3 = QStringLiteral("Error: Value must be in intervals of 3.");
const QString kGreater = QStringLiteral("Value entered greater than maximum allowed.");
const QString kLess = QStringLiteral("Value entered less than minimum allowed.");
using K = CommandParameter;

// For integers, an off-interval value asks first: OK accepts it, and Cancel refuses it with a
// second box naming the value. Letters, empty text and negatives are invalid even when the minimum
// is below zero. A value past the int range is reported as above the maximum. Both bounds are
// inclusive. A real outside its bounds gets the generic invalid message. Text and Unknown refuse
// commas and bars, and a List accepts any text. A date must be a real calendar day and lie within
// set bounds, and with no bounds 12/31/1989 is still refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueCheck,
    ::testing::Values(
        CheckCase{"IntervalOkAccepts",
                  param(K::Integer, "9", 0, 100, 3),
                  "10",
                  {GwMessageBox::IdOk},
                  true,
                  {kInterval3}},
        CheckCase{"IntervalCancelRefuses",
                  param(K::Integer, "9", 0, 100, 3),
                  "10",
                  {GwMessageBox::IdCancel},
                  false,
                  {kInterval3, "Invalid value (10)"}},
        CheckCase{"IntegerWithLetter",
                  param(K::Integer, "1", 0, 100),
                  "12a",
                  {},
                  false,
                  {"Invalid value (12a)"}},
        CheckCase{
            "IntegerEmpty", param(K::Integer, "1", 0, 100), "", {}, false, {"Invalid value ()"}},
        CheckCase{"IntegerNegative",
                  param(K::Integer, "1", -10, 100),
                  "-5",
                  {},
                  false,
                  {"Invalid value (-5)"}},
        CheckCase{
            "IntegerAboveMaximum", param(K::Integer, "1", 0, 600), "601", {}, false, {kGreater}},
        CheckCase{"IntegerBeyondInt",
                  param(K::Integer, "1", 0, 600),
                  "99999999999999999999",
                  {},
                  false,
                  {kGreater}},
        CheckCase{"IntegerBelowMinimum", param(K::Integer, "10", 5, 600), "4", {}, false, {kLess}},
        CheckCase{"IntegerOnTheBounds", param(K::Integer, "10", 5, 600), "600", {}, true, {}},
        CheckCase{"RealInside", param(K::Real, "180.0", 160, 200), "199.9", {}, true, {}},
        CheckCase{"RealOutside",
                  param(K::Real, "180.0", 160, 200),
                  "200.1",
                  {},
                  false,
                  {"Invalid value (200.1)"}},
        CheckCase{"RealWithLetters",
                  param(K::Real, "180.0", 0, 200),
                  "12x",
                  {},
                  false,
                  {"Invalid value (12x)"}},
        CheckCase{"RealWithoutNumber",
                  param(K::Real, "180.0", 0, 200),
                  "abc",
                  {},
                  false,
                  {"Invalid value (abc)"}},
        CheckCase{"TextPlain", param(K::Text, "UPS"), "Rack 4 UPS", {}, true, {}},
        CheckCase{"TextWithComma",
                  param(K::Text, "UPS"),
                  "Rack 4, left",
                  {},
                  false,
                  {"Invalid value (Rack 4, left)"}},
        CheckCase{"TextWithBar", param(K::Unknown, "x"), "a|b", {}, false, {"Invalid value (a|b)"}},
        CheckCase{"ListAnything", param(K::List, "0", 0, 0, 1, "A|B"), "B", {}, true, {}},
        CheckCase{"LeapDay", param(K::Date, "20240101", 0, 20301231), "02/29/2024", {}, true, {}},
        CheckCase{"NoLeapDay",
                  param(K::Date, "20240101", 0, 20301231),
                  "02/29/2023",
                  {},
                  false,
                  {"Invalid value (02/29/2023)"}},
        CheckCase{"BeforeNineteenNinety",
                  param(K::Date, "20240101"),
                  "12/31/1989",
                  {},
                  false,
                  {"Invalid value (12/31/1989)"}},
        CheckCase{"AfterTheMaximum",
                  param(K::Date, "20240101", 0, 20261213),
                  "12/14/2026",
                  {},
                  false,
                  {"Invalid value (12/14/2026)"}},
        CheckCase{"BeforeTheMinimum",
                  param(K::Date, "20240101", 20200101, 0),
                  "12/31/2019",
                  {},
                  false,
                  {"Invalid value (12/31/2019)"}},
        CheckCase{"DayFirstFormat", param(K::Date, "20240101"), "29/02/2024", {}, true, {}, 2},
        CheckCase{"MonthNamesNeverRead",
                  param(K::Date, "20240101"),
                  "January  1, 2024",
                  {},
                  false,
                  {"Invalid value (January  1, 2024)"},
                  DateDisplay::kMonthNameFormat}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParameterRows, ListPositionIsClampedIntoTheChoices)
{
    CommandDefinition d;
    // Position 7 is past the three choices and clamps to the last one, High.
    d.parameters[0] = param(K::List, "7", 0, 0, 1, "Low|Medium|High");
    // Position -1 clamps to the first choice; this second row keeps its slot number 3.
    d.parameters[3] = param(K::List, "-1", 0, 0, 1, "Low|Medium|High");
    // Slot 5 has no choices at all; the test expects one empty item from this.
    d.parameters[5] = param(K::List, "0", 0, 0, 1, "");
    const QList<ParameterRow> rows = parameterRows(d, 0);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value, "High");
    EXPECT_EQ(rows[1].slot, 3);
    EXPECT_EQ(rows[1].value, "Low");
    EXPECT_EQ(rows[2].choices, QStringList{""}) << "empty choices give one empty item";
    // List rows carry no minimum text.
    EXPECT_TRUE(rows[0].minimumText.isEmpty());
}

TEST(ParameterRows, BoundTextsPerKind)
{
    CommandDefinition d;
    // Integer bounds are cut toward zero in their texts: 0.9 shows as 0 and 3600.7 as 3600.
    d.parameters[0] = param(K::Integer, "120", 0.9, 3600.7);
    // Real bounds show one decimal, rounded: 200.26 shows as 200.3.
    d.parameters[1] = param(K::Real, "180.0", 160, 200.26);
    // A YYYYMMDD date shows as DD/MM/YYYY in format 2, and its minimum of 0 shows as empty.
    d.parameters[2] = param(K::Date, "20230315", 0, 20261213);
    // Text parameters show no bound texts even when bounds are set.
    d.parameters[3] = param(K::Text, "x", 1, 2);
    const QList<ParameterRow> rows = parameterRows(d, 2);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(QStringList({rows[0].minimumText, rows[0].maximumText}), QStringList({"0", "3600"}));
    EXPECT_EQ(QStringList({rows[1].minimumText, rows[1].maximumText}),
              QStringList({"160.0", "200.3"}));
    EXPECT_EQ(rows[2].value, "15/03/2023");
    EXPECT_EQ(QStringList({rows[2].minimumText, rows[2].maximumText}),
              QStringList({"", "13/12/2026"}));
    EXPECT_EQ(QStringList({rows[3].minimumText, rows[3].maximumText}), QStringList({"", ""}));
}

TEST(ExecuteRequest, EveryKindAsItTravels)
{
    CommandDefinition d;
    d.parameters[0] = param(K::Integer, "120", 0, 3600, 15);
    d.parameters[1] = param(K::List, "1", 0, 0, 1, "Never|When Utility Returns");
    d.parameters[2] = param(K::Real, "180.0", 160, 200);
    d.parameters[4] = param(K::Date, "20230315", 0, 20261213);
    d.parameters[6] = param(K::Text, "Rack UPS");
    // Slots 3 and 5 stay empty, so the rows are slots 0, 1, 2, 4 and 6, and rows[3] is the date in
    // slot 4.
    QList<ParameterRow> rows = parameterRows(d, 3);
    // Traced: 600, then the first argument, then each row's slot and value. The list sends its
    // choice text rather than its position, the real keeps its text, and the date goes as
    // YYYYMMDD.
    EXPECT_EQ(executeRequest(3, d, rows, 3),
              "600,3,0,120,1,When Utility Returns,2,180.0,4,20230315,6,Rack UPS");
    rows[0].value = "45";
    rows[2].value = "175.55";
    // Format 3 reads day-month-year with dashes, so 29-02-2024 travels as 20240229.
    rows[3].value = "29-02-2024";
    // Edited values travel as typed: 175.55 keeps two decimals although its bounds showed one.
    EXPECT_EQ(executeRequest(3, d, rows, 3),
              "600,3,0,45,1,When Utility Returns,2,175.55,4,20240229,6,Rack UPS");
}

TEST(ExecuteRequest, DatesInMonthNamesGoAsTheirDefault)
{
    CommandDefinition d;
    d.parameters[0] = param(K::Date, "20230315");
    const QList<ParameterRow> rows = parameterRows(d, DateDisplay::kMonthNameFormat);
    // The shown month-name date contains a comma, the request's field separator, and the request
    // carries the default 20230315 instead.
    ASSERT_TRUE(rows[0].value.contains(','));
    EXPECT_EQ(executeRequest(9, d, rows, DateDisplay::kMonthNameFormat), "600,9,0,20230315");
    // The text overload sends 600 followed by the command text exactly as given.
    EXPECT_EQ(executeRequest(QStringLiteral("Turn Outlet 3 On")), "600,Turn Outlet 3 On");
}

} // namespace
