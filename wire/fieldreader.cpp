/*
 * Splits the text after a message header into comma-separated fields. FieldReader consumes a view
 * from the front, one field at a time. Fields collects every field up front and offers indexed
 * access and strict number conversions. All results are views into the caller's text, which must
 * outlive them.
 */
#include "wire/fieldreader.h"

#include "platform/system/decimal.h"
#include "wire/wiremessage.h"

namespace wire {

std::optional<std::string_view> FieldReader::field(Ending ending)
{
    // An empty rest yields no field, which is why "a," ends after "a".
    if (m_rest.empty())
        return std::nullopt;
    const size_t comma = m_rest.find(',');
    if (comma == std::string_view::npos) {
        // m_rest is left untouched, so a later LastMayEnd read can still take this field.
        if (ending == CommaRequired)
            return std::nullopt;
        const std::string_view last = m_rest;
        m_rest = {};
        return last;
    }
    const std::string_view value = m_rest.substr(0, comma);
    m_rest.remove_prefix(comma + 1);
    return value;
}

std::optional<int> FieldReader::number(Ending ending)
{
    const std::optional<std::string_view> text = field(ending);
    if (!text)
        return std::nullopt;
    return platform::leadingInt(*text);
}

Fields::Fields(std::string_view rest) : m_rest(rest)
{
    FieldReader reader(rest);
    while (const std::optional<std::string_view> f = reader.field(FieldReader::LastMayEnd))
        m_fields.push_back(*f);
}

std::string_view Fields::remainder(size_t i) const
{
    if (i >= m_fields.size())
        return {};
    // Each field is a subview of m_rest, so the pointer difference gives its offset: in "a,b,c",
    // index 1 yields "b,c".
    return m_rest.substr(size_t(m_fields[i].data() - m_rest.data()));
}

std::optional<int> Fields::integer(size_t i) const
{
    if (i >= m_fields.size())
        return std::nullopt;
    return strictInt(m_fields[i]);
}

std::optional<double> Fields::real(size_t i) const
{
    if (i >= m_fields.size())
        return std::nullopt;
    return strictReal(m_fields[i]);
}

} // namespace wire
