// Log file names and lines: which files a range fetches, and the rows a line becomes.
#include "logs/logfilerules.h"
#include "logs/loglines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// --- file names ---------------------------------------------------------------------------

struct AcceptCase {
    // The name becomes the generated test's suffix through the lambda that closes
    // INSTANTIATE_TEST_SUITE_P, so it may hold only letters, digits and underscores, as GoogleTest
    // requires of parameter names.
    const char* name;
    // The stem is the file name without its extension. It is handed to acceptFile as Latin-1, and
    // the last cases vary its length and digits.
    const char* stem;
    // Days are YYYYMMDD integer keys, the same form as readLogStamp's dayKey. A one-day range has
    // firstDay equal to lastDay.
    int firstDay;
    int lastDay;
    bool accepted;
};

class AcceptRule : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptRule, FetchesWhatCanHoldTheRange)
{
    const AcceptCase& c = GetParam();
    // acceptFile sees only the stem and the range. The cases show that a stem dated the 1st is
    // treated as holding its whole month (20260301 serves the 17th, 20260201 does not). A Monday
    // stem is treated as holding its week (20260309 serves the 13th but not the 17th). Any other
    // date holds only its own day (Tuesday 20260310 does not serve the 13th).
    EXPECT_EQ(logfiles::acceptFile(QString::fromLatin1(c.stem), c.firstDay, c.lastDay), c.accepted);
}

// The last four stems are refused even though the range covers all of March, so their refusal
// comes from the name's shape alone: exactly eight digits, and a day part no higher than 31.
INSTANTIATE_TEST_SUITE_P(
    Names, AcceptRule,
    ::testing::Values(AcceptCase{"DailyInRange", "20260310", 20260309, 20260311, true},
                      AcceptCase{"DailyOutside", "20260312", 20260309, 20260311, false},
                      AcceptCase{"MonthlyCoversOneDay", "20260301", 20260317, 20260317, true},
                      AcceptCase{"MonthlyOfAnotherMonth", "20260201", 20260317, 20260317, false},
                      // 2026-03-09 is a Monday: its week reaches the 16th.
                      AcceptCase{"WeeklyFourDaysLater", "20260309", 20260313, 20260313, true},
                      AcceptCase{"WeeklyTooLate", "20260309", 20260317, 20260317, false},
                      AcceptCase{"TuesdayIsDailyOnly", "20260310", 20260313, 20260313, false},
                      // The Monday before the 1st holds the first days of the month.
                      AcceptCase{"MondayBeforeTheFirst", "20260223", 20260301, 20260331, true},
                      AcceptCase{"SevenDigits", "2026031", 20260301, 20260331, false},
                      AcceptCase{"NineDigits", "202603101", 20260301, 20260331, false},
                      AcceptCase{"DayPart32", "20260332", 20260301, 20260331, false},
                      AcceptCase{"NotDigits", "2026O310", 20260301, 20260331, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepted and refused names pin the rule. A name needs exactly one dot, with ASCII letters or
// digits on both sides. The extension's case and its digits do not matter (L0G passes). A missing
// or empty extension, a slash, a second dot, a leading dot or a non-ASCII letter such as ö each
// refuse the name.
TEST(LogFileNames, OnlyLettersAndDigitsAroundOneDot)
{
    EXPECT_TRUE(logfiles::isSafeFileName(u"20260310.log"));
    EXPECT_TRUE(logfiles::isSafeFileName(u"20260310.L0G"));
    // Each refused name is streamed with the failure, so a failing case names itself in the
    // output. QString::fromUtf16 converts the char16_t literal for printing.
    for (const char16_t* bad : {u"20260310", u"20260310.", u"20260310.l/g", u"20260310..",
                                u"20260310.lo.g", u"../x.log", u".log", u"20260310.lög"})
        EXPECT_FALSE(logfiles::isSafeFileName(bad)) << QString::fromUtf16(bad).toStdString();
    // hasExtension is checked on its own, with a name that has no dot at all.
    EXPECT_FALSE(logfiles::hasExtension(u"20260310"));
}

// --- stamps -------------------------------------------------------------------------------

TEST(LogStamp, PaddedAndPlainFieldsAreRead)
{
    // rest receives what follows the stamp's four fields. The remainder being "x,y" shows that the
    // comma after the time is consumed with the stamp.
    QStringView rest;
    const auto padded = readLogStamp(u"2026,03,05,07:08:09,x,y", &rest);
    ASSERT_TRUE(padded);
    // The day key packs year*10000 + month*100 + day, so 2026,03,05 gives 20260305.
    EXPECT_EQ(padded->dayKey, 20260305);
    // Seconds since midnight: 7*3600 + 8*60 + 9 = 25689.
    EXPECT_EQ(padded->secondOfDay, 7 * 3600 + 8 * 60 + 9);
    EXPECT_EQ(rest, u"x,y");
    // Unpadded fields read the same as padded ones. The rest pointer is optional and is left out
    // here.
    const auto plain = readLogStamp(u"2026,3,5,7:8:9");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->dayKey, 20260305);
    EXPECT_EQ(plain->secondOfDay, padded->secondOfDay);
    // Each refused stamp breaks one rule: an empty string, text, a date that does not exist
    // (February 30th, month 13), hour 24, a time without seconds, no time at all, a leading sign,
    // or a three-digit month even though its value 1 would be valid.
    for (const char16_t* bad :
         {u"", u"garbage", u"2026,02,30,00:00:00", u"2026,13,01,00:00:00", u"2026,01,01,24:00:00",
          u"2026,01,01,12:00", u"2026,01,01", u"-2026,01,01,00:00:00", u"2026,001,01,00:00:00"})
        EXPECT_FALSE(readLogStamp(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(LogFile, LinesAcrossBlocksWithoutOverlongOnes)
{
    // QTemporaryDir removes the folder and the file written into it when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("20260305.log");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first line ends in CRLF and must come back without its CR. The next line is one byte
    // over kMaxLineBytes and must vanish entirely rather than be cut, which is why "after long" is
    // lines[1].
    QByteArray bytes = "first\r\n" + QByteArray(kMaxLineBytes + 1, 'x') + "\nafter long\n";
    for (int i = 0; i < 100000; ++i) // about 1.3 MiB: lines cross the read blocks
        bytes += "line " + QByteArray::number(i) + '\n';
    // The 3 MiB run of y is another overlong line and is dropped. The "last" after it has no line
    // end and still counts as a line.
    bytes += QByteArray(3 * (1 << 20), 'y') + "\nlast"; // longer than a block, no line end
    file.write(bytes);
    file.close();
    QStringList lines;
    // Each QStringView line is copied with toString before it is kept. The call returns true here
    // because the file exists and opens.
    ASSERT_TRUE(forEachFileLine(path, [&](QStringView line) { lines << line.toString(); }));
    // 100003 = "first" + "after long" + 100000 numbered lines + "last". Neither overlong line is
    // counted.
    ASSERT_EQ(lines.size(), 100003);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], "after long");
    EXPECT_EQ(lines[2], "line 0");
    EXPECT_EQ(lines[100001], "line 99999");
    EXPECT_EQ(lines.last(), "last");
    // A path with no file behind it makes forEachFileLine return false.
    EXPECT_FALSE(forEachFileLine(dir.filePath("missing.log"), [](QStringView) {}));
}

// --- data lines ---------------------------------------------------------------------------

UpsVariable variable(const char* name, int kind, const char* flags, const char* units,
                     int graphNumber)
{
    UpsVariable v;
    v.name = QString::fromLatin1(name);
    v.kind = kind;
    v.flagText = QString::fromLatin1(flags);
    v.unitsOrChoices = QString::fromLatin1(units);
    // Only Choice variables split unitsOrChoices on commas into choices. Battery Status therefore
    // gets Full at position 0 and Charging at position 1.
    if (kind == UpsVariable::Choice)
        v.choices = v.unitsOrChoices.split(QLatin1Char(','));
    // UPS Name, with flags "000" and graph number -1, is the one variable that ends up with no
    // column in the tests below.
    v.graphNumber = graphNumber;
    return v;
}

class DataLines : public ::testing::Test {
protected:
    DataLines()
    {
        // The translate hook prefixes "~", so each expected string shows which parts went through
        // translation. Headings, units and choice texts do; numbers and formatted dates do not.
        presentation.translate = [](const QString& s) { return QStringLiteral("~") + s; };
        // Every expected date in the DataRows cases follows this format, for example 05/03/2026
        // for the 5th of March.
        presentation.dateFormat = 2; // DD/MM/YYYY
        variables = {variable("Input Voltage", UpsVariable::Real, "111", "V", 1),
                     variable("UPS Name", UpsVariable::Text, "000", "", -1),
                     variable("Battery Status", UpsVariable::Choice, "100", "Full,Charging", 2),
                     variable("Battery Condition", UpsVariable::Integer, "100", "", 3),
                     variable("Last Self Test", UpsVariable::Date, "100", "", 4),
                     variable("Output Load", UpsVariable::Integer, "100", "%", 5)};
    }
    LogPresentation presentation;
    QList<UpsVariable> variables;
};

TEST_F(DataLines, ColumnsAreTheGraphedVariablesWithUnits)
{
    const DataLogLayout layout(variables, presentation);
    QStringList headings;
    for (const auto& c : layout.columns())
        headings << c.heading;
    // A heading is the translated name, followed by the translated units in parentheses when units
    // exist. Six variables give five columns because UPS Name has none.
    EXPECT_EQ(headings, (QStringList{"~Input Voltage (~V)", "~Battery Status", "~Battery Condition",
                                     "~Last Self Test", "~Output Load (~%)"}));
    // columnOf takes the variable's index in the list. Index 5, Output Load, sits in column 4
    // because UPS Name at index 1 takes no column before it.
    EXPECT_EQ(layout.columnOf(5), 4);
    EXPECT_EQ(layout.columnOf(1), -1) << "a variable that is not logged has no column";
}

struct DataCase {
    const char* name;
    const char16_t* line;
    QStringList row; // empty: skipped
};

class DataRows : public DataLines, public ::testing::WithParamInterface<DataCase> {};

TEST_P(DataRows, LineBecomesRow)
{
    const DataLogLayout layout(variables, presentation);
    // The range runs from the 5th through the 6th. A line dated outside it, or one that does not
    // parse, comes back as an empty optional.
    const auto row = layout.row(GetParam().line, 20260305, 20260306);
    if (GetParam().row.isEmpty())
        EXPECT_FALSE(row);
    else
        EXPECT_EQ(row.value_or(QStringList{}), GetParam().row);
}

// Values after the stamp are taken by position, one per column. Each row starts with a DD/MM/YYYY
// date and a zero-padded time, even for the unpadded 1:02:03. Battery Status 0 and 1 become ~Full
// and ~Charging, while 7 (beyond the list) and -1 stay as sent. Battery Condition -1 and -2 show
// as ~OK and ~Low, and other numbers stay as sent. Last Self Test formats a day key as a date and
// translates any other text. Missing values leave empty cells, and extra values are dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, DataRows,
    ::testing::Values(DataCase{"ChoicesByPosition",
                               u"2026,03,05,13:00:00,230.1,1,-1,20260301,35",
                               {"05/03/2026", "13:00:00", "230.1", "~Charging", "~OK", "01/03/2026",
                                "35"}},
                      DataCase{"NegativeAndUnknownChoicesStayAsSent",
                               u"2026,3,6,1:02:03,0,-1,-2,None,0",
                               {"06/03/2026", "01:02:03", "0", "-1", "~Low", "~None", "0"}},
                      DataCase{"ChoiceBeyondTheList",
                               u"2026,03,05,00:00:00,1,7,5,x,1",
                               {"05/03/2026", "00:00:00", "1", "7", "5", "~x", "1"}},
                      DataCase{"ShortLineLeavesCellsEmpty",
                               u"2026,03,05,00:00:00,229.9",
                               {"05/03/2026", "00:00:00", "229.9", "", "", "", ""}},
                      DataCase{"ExtraValuesIgnored",
                               u"2026,03,05,00:00:00,1,0,1,20260101,2,3,4",
                               {"05/03/2026", "00:00:00", "1", "~Full", "1", "01/01/2026", "2"}},
                      DataCase{"BeforeTheRange", u"2026,03,04,23:59:59,1,0,1,20260101,2", {}},
                      DataCase{"AfterTheRange", u"2026,03,07,00:00:00,1,0,1,20260101,2", {}},
                      DataCase{"Garbage", u"not,a,log,line", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- event lines --------------------------------------------------------------------------

struct EventCase {
    const char* name;
    const char16_t* line;
    int picture; // -2: skipped
    QString text;
    // The expected category text, as translated. For thresholds it includes the rounded value in
    // parentheses.
    QString category;
};

class EventRows : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventRows, LineBecomesRow)
{
    LogPresentation p;
    // No dateFormat is set, so the default format applies, and every expected date reads
    // 03/05/2026.
    p.translate = [](const QString& s) { return QStringLiteral("~") + s; };
    const EventLogReader reader(p);
    // kAllCategories lets every known category through, so only the line itself decides whether a
    // row comes back.
    const auto row = reader.row(GetParam().line, 20260305, 20260305, kAllCategories);
    if (GetParam().picture == -2) {
        EXPECT_FALSE(row);
        return;
    }
    ASSERT_TRUE(row);
    EXPECT_EQ(row->picture, GetParam().picture);
    EXPECT_EQ(row->text, GetParam().text);
    EXPECT_EQ(row->categoryText, GetParam().category);
    EXPECT_EQ(row->dateText, "03/05/2026");
}

// The field after the time picks the category and the picture: 0 gives Information and 5, 1 gives
// Critical and 3, 2 gives Power and 1, 3 gives Threshold and 4, and 4 is unknown and skipped. The
// threshold's next field is rounded half away from zero: 27.25 to 27.3, -0.05 to -0.1. The text is
// everything after the eighth comma, commas included. A line without text, or one dated the 6th,
// gives no row.
INSTANTIATE_TEST_SUITE_P(
    Lines, EventRows,
    ::testing::Values(
        EventCase{"PowerTakesItsPicture", u"2026,03,05,10:00:00,2,0,1,Utility Power Failure", 1,
                  "~Utility Power Failure", "~Power"},
        EventCase{"CriticalTakesItsPicture", u"2026,03,05,10:00:00,1,0,3,Low Battery", 3,
                  "~Low Battery", "~Critical"},
        EventCase{"InformationIsPicture5", u"2026,03,05,10:00:00,0,0,1,Self Test", 5, "~Self Test",
                  "~Information"},
        EventCase{"ThresholdRoundsHalvesUp",
                  u"2026,03,05,10:00:00,3,27.25,1,UPS Temperature = 27.25 C", 4,
                  "~UPS Temperature = 27.25 C", "~Threshold(27.3)"},
        EventCase{"NegativeHalfAwayFromZero", u"2026,03,05,10:00:00,3,-0.05,1,X = -0.05", 4,
                  "~X = -0.05", "~Threshold(-0.1)"},
        EventCase{"CommasBelongToTheText", u"2026,03,05,10:00:00,0,0,5,Test, with, commas", 5,
                  "~Test, with, commas", "~Information"},
        EventCase{"EqualsWithoutBlankLooksUpAll", u"2026,03,05,10:00:00,0,0,5,a=b", 5, "~a=b",
                  "~Information"},
        EventCase{"UnknownCategory", u"2026,03,05,10:00:00,4,0,1,x", -2, {}, {}},
        EventCase{"NoText", u"2026,03,05,10:00:00,1,0,1", -2, {}, {}},
        EventCase{"OtherDay", u"2026,03,06,10:00:00,1,0,1,x", -2, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventRows, CategoryFilterSkipsUncheckedCategories)
{
    // A default LogPresentation is enough because only whether a row comes back is checked.
    const EventLogReader reader{LogPresentation{}};
    const QStringView power = u"2026,03,05,10:00:00,2,0,1,Utility Power Failure";
    // categoryBit turns a category number into a mask bit. A mask holding only Critical refuses a
    // Power line that the Power bit lets through.
    EXPECT_FALSE(reader.row(power, 20260305, 20260305, categoryBit(kCategoryCritical)));
    EXPECT_TRUE(reader.row(power, 20260305, 20260305, categoryBit(kCategoryPower)));
}

TEST(ThresholdValue, FormatsAsOneDecimal)
{
    // Exactly half rounds up: 27.25 gives 27.3 and 27.24 gives 27.2. Since 0.15 and 9.95 as
    // doubles lie just below their written values, the expected (0.2) and (10.0) require rounding
    // on the decimal digits as written, with 9.95 carrying into the tens.
    EXPECT_EQ(thresholdValueText(u"27.25"), "(27.3)");
    EXPECT_EQ(thresholdValueText(u"27.24"), "(27.2)");
    EXPECT_EQ(thresholdValueText(u"9.95"), "(10.0)");
    EXPECT_EQ(thresholdValueText(u"0.15"), "(0.2)");
    // A small negative value rounds to (0.0), with no minus sign kept on the zero.
    EXPECT_EQ(thresholdValueText(u"-0.04"), "(0.0)");
    EXPECT_EQ(thresholdValueText(u"12"), "(12.0)");
    // Text that is not a number formats as zero rather than failing.
    EXPECT_EQ(thresholdValueText(u"junk"), "(0.0)");
}

} // namespace
