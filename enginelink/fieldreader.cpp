#include "enginelink/fieldreader.h"

#include "platform/system/decimal.h"

std::optional<QString> FieldReader::field(Ending ending) {
    if (atEnd())
        return std::nullopt;
    const qsizetype comma = m_rest.indexOf(QLatin1Char(','));
    if (comma < 0) {
        if (ending == CommaRequired)
            return std::nullopt;
        QString last = m_rest.toString();
        m_rest = QStringView();
        m_exhausted = true;
        return last;
    }
    QString value = m_rest.left(comma).toString();
    m_rest = m_rest.mid(comma + 1);
    return value;
}

std::optional<int> FieldReader::number(Ending ending) {
    const std::optional<QString> text = field(ending);
    if (!text)
        return std::nullopt;
    return platform::leadingInt(*text);
}
