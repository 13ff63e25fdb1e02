#pragma once

#include "datefmt/datepattern.h"
#include "datefmt/datereadback.h"
#include "platform/nls/localetable.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// What a caller hands the formatter: an automation date, a date text, or anything else
// (which no formatting accepts).
struct DateValue {
    enum class Kind { Date, Text, Other };
    Kind kind = Kind::Other;
    double date = 0;
    QString text;

    static DateValue ofDate(double date) { return {Kind::Date, date, {}}; }
    static DateValue ofText(QString text) { return {Kind::Text, 0, std::move(text)}; }
};

// Formats dates by pattern and locale. It keeps what it read of the last call's locale
// (names, separator, short and long date patterns with their tokens) until a call names
// another locale. One caller at a time.
class CDateFormatter {
public:
    static constexpr qsizetype kMaxPattern = 254;
    static constexpr qsizetype kMaxDateText = 254;
    static constexpr qsizetype kMaxResult = 260;

    // currentYear gives the century for years written with two digits.
    explicit CDateFormatter(std::function<int()> currentYear = {});

    // The formatted date; nothing when the value is no date that a locale of the chain
    // (the locale, its default sublanguage, US English) can render or read.
    std::optional<QString> format(const DateValue& value, QStringView pattern, nls::Lcid lcid);

    // The date of the last successful conversion and whether only US English could
    // render it.
    double date() const { return m_date; }
    bool renderedInUsEnglish() const { return m_usEnglishFallback; }

private:
    void useLocale(nls::Lcid lcid);
    const nls::LocaleInfo& localeInfo();
    bool convert(const DateValue& value);
    std::optional<QString> render(double date);
    void refreshPatterns();
    QString formatTokens(const DatePattern& pattern, bool allowShortDate);
    QString tokenText(const DateToken& token, bool allowShortDate);
    QString literal(const QString& text);
    double firstOfJanuary() const;

    std::function<int()> m_currentYear;
    std::optional<nls::Lcid> m_locale;
    const nls::LocaleInfo* m_info = nullptr;
    CachedDatePattern m_shortDate;
    CachedDatePattern m_longDate;
    bool m_usEnglishFallback = false;
    double m_date = 0;
    QString m_dateText;
    DayMonthYear m_parts;
};
