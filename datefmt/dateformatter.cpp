#include "datefmt/dateformatter.h"

#include "datefmt/datecalendar.h"
#include "datefmt/namedformats.h"
#include "platform/nls/datetext.h"

#include <QDate>

namespace {

const QString kUsReadingPattern = QStringLiteral("mm/dd/yy");

int systemYear()
{
    return QDate::currentDate().year();
}

// A two-digit year as the date conversions read it.
int fullYear(int year)
{
    if (year >= 100)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Monday-first index of a weekday counted from Sunday = 1.
int mondayFirst(int weekday)
{
    return (weekday + 5) % 7;
}

} // namespace

CDateFormatter::CDateFormatter(std::function<int()> currentYear)
    : m_currentYear(currentYear ? std::move(currentYear) : systemYear)
{}

std::optional<QString> CDateFormatter::format(const DateValue& value, QStringView pattern,
                                              nls::Lcid lcid)
{
    useLocale(lcid);
    m_usEnglishFallback = false;
    if (!convert(value))
        return std::nullopt;
    refreshPatterns();
    if (m_usEnglishFallback)
        m_shortDate.refresh(kUsReadingPattern);
    const std::optional<DayMonthYear> parts = readDateBack(
        m_dateText, m_shortDate.pattern(), localeInfo().monthNames, localeInfo().abbrevMonthNames);
    if (!parts)
        return std::nullopt;
    m_parts = *parts;
    m_shortDate.refresh(localeInfo().shortDate);

    const qsizetype end = pattern.indexOf(QChar(0));
    const QStringView given = pattern.left(end < 0 ? kMaxPattern : qMin(end, kMaxPattern));
    QString result = formatTokens(
        expandNamedFormats(given, m_shortDate.pattern().text(), m_longDate.pattern().text()), true);
    result.truncate(kMaxResult);
    return result;
}

void CDateFormatter::useLocale(nls::Lcid lcid)
{
    if (m_locale == lcid)
        return;
    m_locale = lcid;
    m_info = nullptr;
    m_shortDate.clear();
    m_longDate.clear();
}

const nls::LocaleInfo& CDateFormatter::localeInfo()
{
    if (!m_info)
        m_info = &nls::findLocaleOrFallback(*m_locale);
    return *m_info;
}

bool CDateFormatter::convert(const DateValue& value)
{
    std::optional<double> date;
    if (value.kind == DateValue::Kind::Date) {
        date = value.date;
    } else if (value.kind == DateValue::Kind::Text) {
        for (const nls::Lcid lcid :
             {*m_locale, nls::defaultSublanguageOf(*m_locale), nls::kUsEnglish})
            if ((date = nls::textToDate(value.text, lcid)))
                break;
    }
    if (!date)
        return false;
    const std::optional<QString> text = render(*date);
    if (!text)
        return false;
    m_date = *date;
    m_dateText = text->left(kMaxDateText);
    return true;
}

std::optional<QString> CDateFormatter::render(double date)
{
    for (const nls::Lcid lcid : {*m_locale, nls::defaultSublanguageOf(*m_locale)})
        if (std::optional<QString> text = nls::dateToText(date, lcid))
            return text;
    std::optional<QString> text = nls::dateToText(date, nls::kUsEnglish);
    m_usEnglishFallback = text.has_value();
    return text;
}

void CDateFormatter::refreshPatterns()
{
    m_shortDate.refresh(localeInfo().shortDate);
    m_longDate.refresh(localeInfo().longDate);
}

QString CDateFormatter::formatTokens(const DatePattern& pattern, bool allowShortDate)
{
    QString out;
    for (const DateToken& token : pattern.tokens()) {
        out += tokenText(token, allowShortDate);
        out += literal(token.following);
        if (out.size() >= kMaxResult)
            break;
    }
    return out;
}

QString CDateFormatter::literal(const QString& text)
{
    if (!text.contains(QLatin1Char('/')))
        return text;
    const QString separator = localeInfo().dateSeparator.left(3);
    return QString(text).replace(QLatin1Char('/'),
                                 separator.isEmpty() ? QStringLiteral("/") : separator);
}

double CDateFormatter::firstOfJanuary() const
{
    return nls::automationDateOf(QDate(fullYear(m_parts.year), 1, 1));
}

QString CDateFormatter::tokenText(const DateToken& token, bool allowShortDate)
{
    const nls::LocaleInfo& info = localeInfo();
    const int weekday = datecalendar::weekdayOf(m_date);
    switch (token.letter) {
    case u'd':
        switch (token.count) {
        case 1:
            return QString::number(m_parts.day);
        case 2:
            return twoDigits(m_parts.day);
        case 3:
            return info.abbrevDayNames.value(mondayFirst(weekday));
        case 4:
            return info.dayNames.value(mondayFirst(weekday));
        }
        break;
    case u'w':
        if (token.count == 1)
            return QString::number(weekday);
        if (token.count == 2)
            return QString::number(datecalendar::weekOfYear(m_date, firstOfJanuary()));
        break;
    case u'm':
        switch (token.count) {
        case 1:
            return QString::number(m_parts.month);
        case 2:
            return twoDigits(m_parts.month);
        case 3:
            return info.abbrevMonthNames.value(m_parts.month - 1);
        case 4:
            return info.monthNames.value(m_parts.month - 1);
        }
        break;
    case u'q':
        if (token.count == 1)
            return QString::number((m_parts.month - 1) / 3 + 1);
        break;
    case u'y': {
        const QString dayOfYear =
            QString::number(datecalendar::dayOfYear(m_date, firstOfJanuary()));
        switch (token.count) {
        case 1:
            return dayOfYear;
        case 2:
            return datecalendar::twoDigitYear(m_parts.year);
        case 3:
            return datecalendar::twoDigitYear(m_parts.year) + dayOfYear;
        case 4:
            return datecalendar::fourDigitYear(m_parts.year, m_currentYear());
        }
        break;
    }
    case u'c':
        if (token.count == 1 && allowShortDate)
            return formatTokens(m_shortDate.pattern(), false);
        break;
    }
    return {};
}
