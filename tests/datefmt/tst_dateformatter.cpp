// The formatting engine: tokens, named formats, calendar rules, reading the date back and
// the locale chain, through its one operation.
#include "datefmt/datecalendar.h"
#include "datefmt/dateformatter.h"
#include "datefmt/namedformats.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kLastDay1998 = 36160; // Thursday 31 December 1998

struct Case {
    const char* name;
    DateValue value;
    const char* pattern;
    nls::Lcid lcid;
    const char* expected; // nullptr: the formatting fails
};

// This helper builds a text value from UTF-8.
DateValue text(const char* t)
{
    return DateValue::ofText(QString::fromUtf8(t));
}

class Formatting : public ::testing::TestWithParam<Case> {};

TEST_P(Formatting, GivesTheTextOrFails)
{
    const Case& c = GetParam();
    // The formatter is built with a callable returning 2026, so every case uses the same year
    // value.
    CDateFormatter formatter([] { return 2026; });
    const std::optional<QString> out =
        formatter.format(c.value, QString::fromUtf8(c.pattern), c.lcid);
    if (!c.expected)
        EXPECT_FALSE(out.has_value()) << out->toStdString();
    else
        EXPECT_EQ(out.value_or("<failed>").toStdString(), c.expected);
}

const DateValue kDay = DateValue::ofDate(kLastDay1998);

// "abc" keeps a and b and expands c to the short date. "yyy" is yy then y, giving "98" + "365".
// Quotes are plain literals, so in 'Today' the d gives 31 and the y gives 365. In "other_runs",
// ddddd and dddddd give the short and long date, while runs of 5 m, 3 w, 2 q and 5 y give nothing,
// leaving four spaces before "]".
INSTANTIATE_TEST_SUITE_P(
    Tokens, Formatting,
    ::testing::Values(
        Case{"medium_pattern", kDay, "dd-mmm-yy", 1033, "31-Dec-98"},
        Case{"medium_date_named", kDay, "medium date", 1033, "31-Dec-98"},
        Case{"quarter", kDay, "q", 1033, "4"}, Case{"day_of_year", kDay, "y", 1033, "365"},
        Case{"month_day_year", kDay, "mmmm d, yyyy", 1033, "December 31, 1998"},
        Case{"eight_ds_give_nothing", kDay, "dddddddd", 1033, ""},
        Case{"c_inside_a_word", kDay, "abc", 1033, "ab12/31/1998"},
        Case{"cc_is_a_run_of_two", kDay, "cc", 1033, ""},
        Case{"day_names", kDay, "ddd dddd", 1033, "Thu Thursday"},
        Case{"runs_split_by_case", kDay, "dD", 1033, "3131"},
        Case{"upper_case_tokens", kDay, "DD/MM/YYYY", 1033, "31/12/1998"},
        Case{"weekday_number", kDay, "w", 1033, "5"}, Case{"week_of_year", kDay, "ww", 1033, "53"},
        Case{"three_ys", kDay, "yyy", 1033, "98365"},
        Case{"other_runs_give_nothing", kDay, "[ddddd dddddd mmmmm www qq yyyyy]", 1033,
             "[12/31/1998 Thursday, December 31, 1998    ]"},
        Case{"literals_copied_without_quoting", kDay, "'Today' is d", 1033, "'To31a365' is 31"},
        Case{"short_and_general_date", kDay, "Short Date|GENERAL DATE", 1033,
             "12/31/1998|12/31/1998"},
        Case{"long_date", kDay, "long date", 1033, "Thursday, December 31, 1998"},
        Case{"leading_text_is_kept", kDay, "on d", 1033, "on 31"},
        Case{"no_leading_zero", DateValue::ofDate(36161), "d/m/yy", 1033, "1/1/99"}),
    [](const auto& info) { return std::string(info.param.name); });

// "12/31/1998" cannot be read day-first in locale 1031 because month 31 does not exist, so the US
// English reading is tried next. Locale 3081 takes its language's default sublanguage, and 0x0419
// falls back to US English.
INSTANTIATE_TEST_SUITE_P(
    Locales, Formatting,
    ::testing::Values(
        Case{"german_names_and_separator", kDay, "dddd, d. mmmm yyyy / c", 1031,
             "Donnerstag, 31. Dezember 1998 . 31.12.1998"},
        Case{"german_text_value", text("31.12.1998"), "mmm d yyyy", 1031, "Dez. 31 1998"},
        Case{"german_named_month_text", text("31. Dezember 1998"), "c", 1031, "31.12.1998"},
        Case{"dutch_separator", kDay, "d/m/yyyy", 1043, "31-12-1998"},
        Case{"dutch_short_date", kDay, "c", 1043, "31-12-1998"},
        Case{"french_long_date", kDay, "long date", 1036, "jeudi 31 décembre 1998"},
        Case{"spanish_long_date_keeps_its_quoted_words", kDay, "long date", 1034,
             "jueves, 31 de diciembre de 1998"},
        Case{"japanese_short_date", kDay, "c", 1041, "1998/12/31"},
        Case{"japanese_long_date", kDay, "dddddd", 1041, "1998年12月31日木曜日"},
        Case{"british_text_value", text("31/12/1998"), "mmmm d", 2057, "December 31"},
        Case{"unknown_locale_takes_its_default_sublanguage", text("31/12/1998"), "c", 3081,
             "31/12/1998"},
        Case{"unknown_language_falls_back_to_us_english", text("12/31/1998"), "c mmm", 0x0419,
             "12/31/1998 Dec"},
        Case{"us_text_read_in_german_after_its_own_fails", text("12/31/1998"), "d.m.yyyy", 1031,
             "31.12.1998"}),
    [](const auto& info) { return std::string(info.param.name); });

// Dates must lie within the years 100 to 9999, whether given as text or as serials just outside
// that range. A NaN serial and a DateValue{} that is neither date nor text also fail.
INSTANTIATE_TEST_SUITE_P(
    Failures, Formatting,
    ::testing::Values(Case{"unreadable_text", text("not a date"), "d", 1033, nullptr},
                      Case{"31_february", text("2/31/1998"), "d", 1033, nullptr},
                      Case{"year_0", text("1/1/0000"), "d", 1033, nullptr},
                      Case{"year_10000", text("1/1/10000"), "d", 1033, nullptr},
                      Case{"date_before_year_100", DateValue::ofDate(-657435), "d", 1033, nullptr},
                      Case{"date_after_9999", DateValue::ofDate(2958466), "d", 1033, nullptr},
                      Case{"not_a_number",
                           DateValue::ofDate(std::numeric_limits<double>::quiet_NaN()), "d", 1033,
                           nullptr},
                      Case{"other_type", DateValue{}, "d", 1033, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct WeekCase {
    const char* date; // US text
    int week;
};

class WeekOfYear : public ::testing::TestWithParam<WeekCase> {};

// Weeks begin on Sunday and week 1 holds the first of January.
TEST_P(WeekOfYear, CountsFromTheFirstOfJanuary)
{
    CDateFormatter formatter;
    EXPECT_EQ(formatter.format(text(GetParam().date), u"ww", 1033),
              QString::number(GetParam().week));
}

// 1/1/2000 is a Saturday, so week 1 holds one day, Sunday 1/2 begins week 2, and 12/31/2000 falls
// in week 54.
INSTANTIATE_TEST_SUITE_P(AcrossYearStarts, WeekOfYear,
                         ::testing::Values(WeekCase{"12/31/1998", 53}, // Thursday
                                           WeekCase{"1/1/1999", 1},    // Friday
                                           WeekCase{"1/2/1999", 1},    // Saturday
                                           WeekCase{"1/3/1999", 2},    // Sunday starts week 2
                                           WeekCase{"1/1/2000", 1},    // Saturday, alone in week 1
                                           WeekCase{"1/2/2000", 2}, WeekCase{"12/31/2000", 54},
                                           WeekCase{"1/1/2006", 1}, // Sunday: a full first week
                                           WeekCase{"1/7/2006", 1}, WeekCase{"1/8/2006", 2}));

TEST(Calendar, WeekdaysAndYears)
{
    // Weekdays count from Sunday as 1, so serial 1 is a Sunday and serial 2 a Monday.
    EXPECT_EQ(datecalendar::weekdayOf(2), 2); // Monday 1 January 1900
    EXPECT_EQ(datecalendar::weekdayOf(1), 1);
    // A negative serial with a fraction still falls on its whole day, 29 December 1899, a Friday,
    // which is 6.
    EXPECT_EQ(datecalendar::weekdayOf(-1.5), 6); // Friday 29 December 1899
    // A two-digit year takes the century of the year given, 20 for 2026 and 19 for 1999. A year of
    // 100 or more is only padded to four digits.
    EXPECT_EQ(datecalendar::fourDigitYear(98, 2026), "2098");
    EXPECT_EQ(datecalendar::fourDigitYear(5, 1999), "1905");
    EXPECT_EQ(datecalendar::fourDigitYear(100, 2026), "0100");
    // Only the last two digits are kept, padded with a zero.
    EXPECT_EQ(datecalendar::twoDigitYear(2005), "05");
    EXPECT_EQ(datecalendar::twoDigitYear(1998), "98");
}

TEST(NamedFormats, StayWithinTheirBound)
{
    const QString many = QString(QStringLiteral("c ")).repeated(2000);
    // 2000 copies of "c " expand past the bound, and the expansion is cut at exactly
    // kMaxExpandedPattern.
    EXPECT_EQ(expandNamedFormats(many, "M/d/yyyy", "dddd").text().size(), kMaxExpandedPattern);
}

TEST(Formatting, BoundsPatternsAndResults)
{
    CDateFormatter formatter;
    // Thousands of tokens: the pattern is read up to 254 characters, the result to 260.
    const std::optional<QString> long_ =
        formatter.format(kDay, QString(QStringLiteral("mmmm ")).repeated(3000), 1033);
    ASSERT_TRUE(long_.has_value());
    EXPECT_LE(long_->size(), CDateFormatter::kMaxResult);
    // The kept part still has its tokens expanded, not copied as literals.
    EXPECT_TRUE(long_->startsWith("December December"));
    // A terminator inside the pattern ends it.
    EXPECT_EQ(formatter.format(kDay, QStringView(u"d\0m", 3), 1033), "31");
    // A date text with a terminator inside is no date.
    EXPECT_FALSE(formatter.format(DateValue::ofText(QStringView(u"12/31\0/1998", 11).toString()),
                                  u"d", 1033));
}

TEST(Formatting, ACallInAnotherLocaleDropsWhatWasReadOfTheLast)
{
    CDateFormatter formatter;
    EXPECT_EQ(formatter.format(kDay, u"mmmm c", 1033), "December 12/31/1998");
    // Each locale gives its own names and short date, and switching back to 1033 gives the first
    // result again.
    EXPECT_EQ(formatter.format(kDay, u"mmmm c", 1031), "Dezember 31.12.1998");
    EXPECT_EQ(formatter.format(kDay, u"mmmm c", 1033), "December 12/31/1998");
    // renderedInUsEnglish is false after a call in 1033 and true only after a locale, such as
    // 0x0419, that fell back to US English.
    EXPECT_FALSE(formatter.renderedInUsEnglish());
    EXPECT_TRUE(formatter.format(kDay, u"c", 0x0419).has_value());
    EXPECT_TRUE(formatter.renderedInUsEnglish());
}

} // namespace
