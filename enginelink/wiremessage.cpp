/*
 * Splits a received message into its code and rest, frames an outgoing one, and walks a rest field
 * by field. decode and FieldReader return views into the caller's text, so that text must outlive
 * them.
 */
#include "enginelink/wiremessage.h"

#include "platform/system/decimal.h"

#include <climits>

namespace wire {

Message decode(std::string_view message)
{
    const size_t comma = message.find(',');
    if (comma == std::string_view::npos)
        return {platform::leadingInt(message), {}};
    return {platform::leadingInt(message.substr(0, comma)), message.substr(comma + 1)};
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
        // The last field is returned even when it is empty, which is how a rest ending in ","
        // yields its trailing empty field.
        return m_text;
    }
    const std::string_view field = m_text.substr(0, comma);
    m_text.remove_prefix(comma + 1);
    return field;
}

} // namespace wire
