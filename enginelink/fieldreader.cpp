/*
 * Splits a message's rest at commas, one field per call, returned as a view, a copy or a
 * leading-digit number.
 */
#include "enginelink/fieldreader.h"

#include "platform/system/decimal.h"

std::optional<QStringView> FieldReader::view(Ending ending)
{
    if (atEnd())
        return std::nullopt;
    // Without a further comma only LastMayEnd takes the remainder, and it marks the reader
    // exhausted so every later call misses.
    const qsizetype comma = m_rest.indexOf(QLatin1Char(','));
    if (comma < 0) {
        if (ending == CommaRequired)
            return std::nullopt;
        const QStringView last = m_rest;
        m_rest = QStringView();
        m_exhausted = true;
        return last;
    }
    // For "a,b" this returns "a" and leaves "b".
    const QStringView value = m_rest.left(comma);
    m_rest = m_rest.mid(comma + 1);
    return value;
}

std::optional<QString> FieldReader::field(Ending ending)
{
    const std::optional<QStringView> text = view(ending);
    return text ? std::optional<QString>(text->toString()) : std::nullopt;
}

std::optional<int> FieldReader::number(Ending ending)
{
    const std::optional<QStringView> text = view(ending);
    if (!text)
        return std::nullopt;
    return platform::leadingInt(*text);
}
