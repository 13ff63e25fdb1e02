/*
 * Builds the table of locale information that the date texts read, the first time it is needed.
 * For each row, QLocale for the row's language and territory gives the day names, month names and
 * long date pattern; the row itself gives the identifier, separator and short date pattern.
 * Look-ups scan the table in row order and return pointers into it.
 */
#include "platform/nls/localetable.h"

#include <QLocale>

#include <array>

namespace nls {

namespace {

struct Row {
    Lcid lcid;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* separator;
    const char* shortDate;
};

// findLocale takes the first row with an identifier, and supportedLocales reports the rows in this
// order.
constexpr std::array kRows{
    Row{1033, QLocale::English, QLocale::UnitedStates, "/", "M/d/yyyy"},
    Row{2057, QLocale::English, QLocale::UnitedKingdom, "/", "dd/MM/yyyy"},
    Row{1031, QLocale::German, QLocale::Germany, ".", "dd.MM.yyyy"},
    Row{1036, QLocale::French, QLocale::France, "/", "dd/MM/yyyy"},
    Row{1040, QLocale::Italian, QLocale::Italy, "/", "dd/MM/yyyy"},
    Row{1034, QLocale::Spanish, QLocale::Spain, "/", "dd/MM/yyyy"},
    Row{1043, QLocale::Dutch, QLocale::Netherlands, "-", "d-M-yyyy"},
    Row{1041, QLocale::Japanese, QLocale::Japan, "/", "yyyy/MM/dd"},
};

LocaleInfo infoOf(const Row& row)
{
    const QLocale locale(row.language, row.territory);
    LocaleInfo info;
    info.lcid = row.lcid;
    // Qt numbers the days from 1 (Monday) to 7, which makes the lists Monday first.
    for (int day = 1; day <= 7; ++day) {
        info.dayNames << locale.dayName(day, QLocale::LongFormat);
        info.abbrevDayNames << locale.dayName(day, QLocale::ShortFormat);
    }
    for (int month = 1; month <= 12; ++month) {
        info.monthNames << locale.monthName(month, QLocale::LongFormat);
        info.abbrevMonthNames << locale.monthName(month, QLocale::ShortFormat);
    }
    info.dateSeparator = QString::fromUtf8(row.separator);
    info.shortDate = QString::fromUtf8(row.shortDate);
    info.longDate = locale.dateFormat(QLocale::LongFormat);
    return info;
}

const std::vector<LocaleInfo>& table()
{
    // Built once on the first call, so the pointers and references that look-ups return stay
    // valid.
    static const std::vector<LocaleInfo> locales = [] {
        std::vector<LocaleInfo> all;
        for (const Row& row : kRows)
            all.push_back(infoOf(row));
        return all;
    }();
    return locales;
}

} // namespace

const LocaleInfo* findLocale(Lcid lcid)
{
    for (const LocaleInfo& info : table())
        if (info.lcid == lcid)
            return &info;
    return nullptr;
}

const LocaleInfo& findLocaleOrFallback(Lcid lcid)
{
    // 3081 (0x0C09), for example, next tries 2057 (0x0809).
    for (const Lcid candidate : {lcid, defaultSublanguageOf(lcid)})
        if (const LocaleInfo* info = findLocale(candidate))
            return *info;
    // 1033 is a row of the table, so this always finds an entry.
    return *findLocale(kUsEnglish);
}

std::vector<Lcid> supportedLocales()
{
    std::vector<Lcid> ids;
    for (const Row& row : kRows)
        ids.push_back(row.lcid);
    return ids;
}

} // namespace nls
