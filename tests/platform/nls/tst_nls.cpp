// The locale table and the date conversions the date formatter relies on.
#include "platform/nls/datetext.h"
#include "platform/nls/localetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Dates are counts of days from 12/30/1899, which is day 0 in the table below; any fraction is
// dropped when rendering.
constexpr double kLastDay1998 = 36160; // 31 December 1998, a Thursday

// One locale's expected separator, short date pattern, names for December and Thursday, and its
// text for kLastDay1998.
struct LocaleRow {
    nls::Lcid lcid;
    const char* separator;
    const char* shortDate;
    const char* december;
    const char* thursday;
    const char* lastDay1998;
};

class LocaleTable : public ::testing::TestWithParam<LocaleRow> {};

TEST_P(LocaleTable, GivesNamesPatternsAndTheShortDateText)
{
    const LocaleRow& row = GetParam();
    // findLocale returns null for a locale not in the table, so the rest of the test depends on
    // this assert.
    const nls::LocaleInfo* info = nls::findLocale(row.lcid);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dateSeparator, QString::fromUtf8(row.separator));
    EXPECT_EQ(info->shortDate, QString::fromUtf8(row.shortDate));
    ASSERT_EQ(info->monthNames.size(), 12);
    ASSERT_EQ(info->abbrevMonthNames.size(), 12);
    ASSERT_EQ(info->dayNames.size(), 7);
    ASSERT_EQ(info->abbrevDayNames.size(), 7);
    for (const QStringList* names :
         {&info->monthNames, &info->abbrevMonthNames, &info->dayNames, &info->abbrevDayNames})
        for (const QString& name : *names)
            EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(info->monthNames[11], QString::fromUtf8(row.december));
    // Thursday at index 3 means the day names begin with Monday.
    EXPECT_EQ(info->dayNames[3], QString::fromUtf8(row.thursday));
    EXPECT_TRUE(info->longDate.contains(QLatin1String("yyyy"))) << info->longDate.toStdString();
    EXPECT_EQ(nls::dateToText(kLastDay1998, row.lcid), QString::fromUtf8(row.lastDay1998));
    // The short date text must read back to the same day number.
    EXPECT_EQ(nls::textToDate(QString::fromUtf8(row.lastDay1998), row.lcid), kLastDay1998);
}

// Eight rows, the same count supportedLocales gives below; each instance is named by its locale
// number.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTable,
    ::testing::Values(LocaleRow{1033, "/", "M/d/yyyy", "December", "Thursday", "12/31/1998"},
                      LocaleRow{2057, "/", "dd/MM/yyyy", "December", "Thursday", "31/12/1998"},
                      LocaleRow{1031, ".", "dd.MM.yyyy", "Dezember", "Donnerstag", "31.12.1998"},
                      LocaleRow{1036, "/", "dd/MM/yyyy", "décembre", "jeudi", "31/12/1998"},
                      LocaleRow{1040, "/", "dd/MM/yyyy", "dicembre", "giovedì", "31/12/1998"},
                      LocaleRow{1034, "/", "dd/MM/yyyy", "diciembre", "jueves", "31/12/1998"},
                      LocaleRow{1043, "-", "d-M-yyyy", "december", "donderdag", "31-12-1998"},
                      LocaleRow{1041, "/", "yyyy/MM/dd", "12月", "木曜日", "1998/12/31"}),
    [](const auto& info) { return std::to_string(info.param.lcid); });

// A locale the table lacks falls back to its default sublanguage when the table has that, as 3081
// does to 2057. Otherwise it falls back to kUsEnglish, as 3079 does because 2055 is missing.
TEST(LocaleTable, LacksOtherLocalesAndNamesTheirDefaultSublanguage)
{
    EXPECT_EQ(nls::findLocale(3081), nullptr);
    EXPECT_EQ(nls::findLocale(0), nullptr);
    EXPECT_EQ(nls::supportedLocales().size(), 8u);
    EXPECT_EQ(nls::defaultSublanguageOf(3081), 2057u); // English (Australia)
    EXPECT_EQ(nls::defaultSublanguageOf(3079), 2055u); // German (Austria)
    EXPECT_EQ(nls::defaultSublanguageOf(1033), 2057u);
    EXPECT_EQ(nls::findLocaleOrFallback(3081).lcid, 2057u);
    EXPECT_EQ(nls::findLocaleOrFallback(3079).lcid, nls::kUsEnglish);
    EXPECT_EQ(nls::findLocaleOrFallback(1036).lcid, 1036u);
}

struct DateTextRow {
    const char* name;
    double date;
    const char* text; // nullptr: no text
};

class DateToText : public ::testing::TestWithParam<DateTextRow> {};

TEST_P(DateToText, RendersTheDayWithinTheRange)
{
    // Always rendered with locale 1033, whose pattern M/d/yyyy gives single-digit months and days
    // no leading zero.
    const std::optional<QString> text = nls::dateToText(GetParam().date, 1033);
    if (!GetParam().text)
        EXPECT_FALSE(text.has_value()) << text->toStdString();
    else
        EXPECT_EQ(text, QString::fromUtf8(GetParam().text));
}

// The fraction is dropped toward zero, so -1.5 is day -1, 12/29/1899, not day -2. The range runs
// from -657434, 1/1/0100, to 2958465, 12/31/9999. One day past either end gives no text, and
// neither do NaN and infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, DateToText,
    ::testing::Values(DateTextRow{"day_zero", 0, "12/30/1899"},
                      DateTextRow{"time_is_dropped", kLastDay1998 + 0.99, "12/31/1998"},
                      DateTextRow{"before_day_zero_counts_towards_zero", -1.5, "12/29/1899"},
                      DateTextRow{"first_day", -657434, "1/1/0100"},
                      DateTextRow{"last_day", 2958465.5, "12/31/9999"},
                      DateTextRow{"year_99", -657435, nullptr},
                      DateTextRow{"year_10000", 2958466, nullptr},
                      DateTextRow{"nan", std::numeric_limits<double>::quiet_NaN(), nullptr},
                      DateTextRow{"infinity", std::numeric_limits<double>::infinity(), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateToText, FailsForALocaleTheTableLacks)
{
    // A locale missing from the table gives no text rather than a fallback format.
    EXPECT_FALSE(nls::dateToText(kLastDay1998, 3081).has_value());
}

struct TextDateRow {
    const char* name;
    const char* text;
    nls::Lcid lcid;
    double date; // NaN: not a date
};

// Rows use NaN for no date; the test checks it with isnan because NaN equals nothing.
constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();

class TextToDate : public ::testing::TestWithParam<TextDateRow> {};

TEST_P(TextToDate, ReadsDatesOfTheLocaleAndRefusesTheRest)
{
    const TextDateRow& row = GetParam();
    const std::optional<double> date = nls::textToDate(QString::fromUtf8(row.text), row.lcid);
    if (std::isnan(row.date))
        EXPECT_FALSE(date.has_value()) << *date;
    else
        EXPECT_EQ(date, row.date);
}

// Two-digit years below 30 land in the 2000s and from 30 on in the 1900s: 1/1/29 is day 47119 and
// 1/1/30 is day 10959. Names may stand in for numbers in either order and case, a valid time after
// the date is ignored, and year-month-day order is read in any locale. Impossible days, years 0
// and 10000, a bad time, another language's names, two month names, four numbers, other
// separators, empty text and a locale the table lacks are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TextToDate,
    ::testing::Values(TextDateRow{"us_order", "12/31/1998", 1033, kLastDay1998},
                      TextDateRow{"us_two_digit_year", "12/31/98", 1033, kLastDay1998},
                      TextDateRow{"two_digit_year_29_is_2029", "1/1/29", 1033, 47119},
                      TextDateRow{"two_digit_year_30_is_1930", "1/1/30", 1033, 10959},
                      TextDateRow{"us_names", "Thursday, December 31, 1998", 1033, kLastDay1998},
                      TextDateRow{"us_abbreviated_name", "31 dec 1998", 1033, kLastDay1998},
                      TextDateRow{"us_with_time", "12/31/1998 10:30 PM", 1033, kLastDay1998},
                      TextDateRow{"iso_order_anywhere", "1998-12-31", 1033, kLastDay1998},
                      TextDateRow{"british_order", "31/12/1998", 2057, kLastDay1998},
                      TextDateRow{"german_names", "Donnerstag, 31. Dezember 1998", 1031,
                                  kLastDay1998},
                      TextDateRow{"german_abbreviation", "31. Dez. 1998", 1031, kLastDay1998},
                      TextDateRow{"french_abbreviation", "31 déc. 1998", 1036, kLastDay1998},
                      TextDateRow{"dutch_dashes", "31-12-1998", 1043, kLastDay1998},
                      TextDateRow{"japanese_marks", "1998年12月31日", 1041, kLastDay1998},
                      TextDateRow{"leap_day", "2/29/2000", 1033, 36585},
                      TextDateRow{"no_leap_day_1900", "2/29/1900", 1033, kNoDate},
                      TextDateRow{"31_february", "2/31/1998", 1033, kNoDate},
                      TextDateRow{"day_first_in_us", "31/12/1998", 1033, kNoDate},
                      TextDateRow{"year_0", "1/1/0000", 1033, kNoDate},
                      TextDateRow{"year_10000", "1/1/10000", 1033, kNoDate},
                      TextDateRow{"bad_time", "12/31/1998 25:00", 1033, kNoDate},
                      TextDateRow{"english_names_in_german", "December 31, 1998", 1031, kNoDate},
                      TextDateRow{"two_month_names", "December January 1998", 1033, kNoDate},
                      TextDateRow{"four_numbers", "1/2/3/4", 1033, kNoDate},
                      TextDateRow{"words", "not a date", 1033, kNoDate},
                      TextDateRow{"other_marks", "12#31#1998", 1033, kNoDate},
                      TextDateRow{"empty", "", 1033, kNoDate},
                      TextDateRow{"locale_the_table_lacks", "12/31/1998", 3081, kNoDate}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextToDate, RefusesEmbeddedNulsAndOverlongTexts)
{
    // The explicit length of 11 keeps the NUL at index 5 inside the text.
    EXPECT_FALSE(nls::textToDate(QStringView(u"12/31\0/1998", 11), 1033).has_value());
    // A valid date behind 300 spaces is refused for its length alone; EXPECT_FALSE tests the
    // optional's bool conversion, that is, whether it holds a value.
    EXPECT_FALSE(nls::textToDate(QString(300, QLatin1Char(' ')) + "12/31/1998", 1033));
}

} // namespace
