/*
 * Splits a message into code and rest, reads fields as strict numbers and frames outgoing messages
 * with the terminator. strictInt and strictReal trim blanks first and then require the parser to
 * use every remaining character, so any leftover text or parse failure gives an empty result.
 */
#include "wire/wiremessage.h"

#include "platform/system/decimal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace wire {

namespace {

std::string_view trimmed(std::string_view text)
{
    // Blank means a space or one of the ASCII controls from tab through carriage return (9 to 13).
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

Message decode(std::string_view message)
{
    const size_t comma = message.find(',');
    if (comma == std::string_view::npos)
        return {platform::leadingInt(message), {}};
    return {platform::leadingInt(message.substr(0, comma)), message.substr(comma + 1)};
}

std::optional<int> strictInt(std::string_view text)
{
    text = trimmed(text);
    // std::from_chars takes no leading '+', so one is stripped here and a second one, as in "++5",
    // is refused.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> strictReal(std::string_view text)
{
    text = trimmed(text);
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    // Only the plain decimal forms a peer writes: no hexadecimal, no "inf" or "nan".
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    // std::stod needs a std::string; it throws on text without a number or on a value out of
    // range, which gives nothing, and used catches trailing text such as "1.5-2", where it stops
    // after "1.5".
    const std::string copy(text);
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(copy, &used);
    } catch (...) {
        return std::nullopt;
    }
    if (used != copy.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QByteArray frame(std::string_view message)
{
    QByteArray framed;
    framed.reserve(qsizetype(message.size() + kTerminator.size()));
    framed.append(message.data(), qsizetype(message.size()));
    framed.append(kTerminator.data(), qsizetype(kTerminator.size()));
    return framed;
}

} // namespace wire
