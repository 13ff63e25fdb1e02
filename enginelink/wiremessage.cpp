#include "enginelink/wiremessage.h"

#include <climits>

namespace wire {

int leadingInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kCap)
            value = kCap;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

Message decode(std::string_view message)
{
    const size_t comma = message.find(',');
    if (comma == std::string_view::npos)
        return {leadingInt(message), {}};
    return {leadingInt(message.substr(0, comma)), message.substr(comma + 1)};
}

QByteArray frame(std::string_view message)
{
    QByteArray framed;
    framed.reserve(qsizetype(message.size() + kTerminator.size()));
    framed.append(message.data(), qsizetype(message.size()));
    framed.append(kTerminator.data(), qsizetype(kTerminator.size()));
    return framed;
}

std::string_view FieldReader::next()
{
    if (m_done)
        return {};
    const size_t comma = m_text.find(',');
    if (comma == std::string_view::npos) {
        m_done = true;
        return m_text;
    }
    const std::string_view field = m_text.substr(0, comma);
    m_text.remove_prefix(comma + 1);
    return field;
}

} // namespace wire
