#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace nls {

using Lcid = std::uint32_t;

constexpr Lcid kUsEnglish = 1033;

// What the date formatting reads of a locale. Names come from Qt's locale data; the
// short date patterns and separators are the ones the console's users know from their
// desktops. Patterns use d, M and y runs with '...' for literal text.
struct LocaleInfo {
    Lcid lcid = 0;
    QStringList dayNames;         // 7, Monday first
    QStringList abbrevDayNames;   // 7, Monday first
    QStringList monthNames;       // 12
    QStringList abbrevMonthNames; // 12
    QString dateSeparator;
    QString shortDate;
    QString longDate;
};

// The table's entry for a locale identifier; nullptr for a locale the table lacks.
const LocaleInfo* findLocale(Lcid lcid);

// The locale's entry, else its default sublanguage's, else US English: what a reader of
// locale information gets for a locale the table lacks.
const LocaleInfo& findLocaleOrFallback(Lcid lcid);

// Every locale identifier of the table, in the order it lists them.
std::vector<Lcid> supportedLocales();

// The same language with its default sublanguage, the first fallback of a conversion.
constexpr Lcid defaultSublanguageOf(Lcid lcid)
{
    return (lcid & ~Lcid(0xF400)) | Lcid(0x0800);
}

} // namespace nls
