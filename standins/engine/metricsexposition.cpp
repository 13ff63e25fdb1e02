/*
 * Builds Prometheus text output in one growing string. family writes a metric's HELP and TYPE
 * lines, and sample appends name{labels} value lines after it. escapedLabelValue prepares label
 * values before they are passed in, and appendNumber formats every sample's value. isUtf8 decides
 * whether a raw value is copied as-is or re-encoded byte by byte from Latin-1.
 */
#include "standins/engine/metricsexposition.h"

#include <charconv>
#include <cmath>

namespace gwserver {

namespace {

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
bool isUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned code = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // The continuation bytes i+1 through i+more must lie inside the text. A lone 0xC3 at the
        // end gives i+1 == size and is rejected.
        if (i + size_t(more) >= text.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += size_t(more) + 1;
    }
    return true;
}

void appendEscaped(std::string& out, char c)
{
    switch (c) {
    case '\\':
        out += "\\\\";
        break;
    case '"':
        out += "\\\"";
        break;
    case '\n':
        out += "\\n";
        break;
    default:
        out += c;
    }
}

} // namespace

std::string CExpositionWriter::escapedLabelValue(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size() + 8);
    // The whole value is checked once. If it is valid UTF-8 it is copied with escaping only;
    // otherwise every byte at or above 0x80 is treated as Latin-1.
    const bool utf8 = isUtf8(raw);
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII bytes are escaped in either case. Every escaped character is ASCII, so re-encoded
        // bytes never need escaping.
        if (utf8 || byte < 0x80) {
            appendEscaped(out, c);
            continue;
        }
        // Each Latin-1 byte becomes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return out;
}

void CExpositionWriter::appendNumber(std::string& out, double value)
{
    // NaN is tested first, as it is neither positive nor negative infinity.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "+Inf" : "-Inf";
        return;
    }
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back to the same double, and
    // that fits in 32 bytes.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, size_t(end - buffer));
}

void CExpositionWriter::family(std::string_view name, std::string_view help, Type type)
{
    m_text += "# HELP ";
    m_text += name;
    m_text += ' ';
    for (const char c :
         help) // help texts are ours; a backslash or line feed is escaped all the same
        if (c == '\\' || c == '\n')
            appendEscaped(m_text, c);
        else
            m_text += c;
    m_text += "\n# TYPE ";
    m_text += name;
    // Any type other than Counter is written as gauge.
    m_text += type == Type::Counter ? " counter\n" : " gauge\n";
}

void CExpositionWriter::sample(std::string_view name, std::initializer_list<Label> labels,
                               double value)
{
    m_text += name;
    // With no labels the line is just "name value", with no braces.
    if (labels.size() > 0) {
        char separator = '{';
        for (const Label& label : labels) {
            m_text += separator;
            m_text += label.name;
            m_text += "=\"";
            // Values are inserted unchanged, so callers must pass them through escapedLabelValue
            // first.
            m_text += label.value;
            m_text += '"';
            separator = ',';
        }
        m_text += '}';
    }
    m_text += ' ';
    appendNumber(m_text, value);
    m_text += '\n';
}

} // namespace gwserver
