#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// The engine protocol's framing, shared by the console, the stand-ins and the test
// peers: a message is printable ASCII ended by "||"; it starts with a decimal code,
// followed by "," and the rest when there is more. The rest is a list of fields
// separated by "," (empty fields allowed, no quoting); see FieldReader.
namespace wire {

inline constexpr std::string_view kTerminator = "||";

struct Message {
    int code = 0;
    std::string_view rest;
};

// Code and rest of one message (without its terminator). The code is read as the C
// library reads a number (leading digits, 0 without any); without a "," the whole
// text is the code and the rest is empty.
Message decode(std::string_view message);

// A decimal integer and nothing else (sign and surrounding blanks allowed, int range);
// for peers that refuse what is not plainly a number.
std::optional<int> strictInt(std::string_view text);
// A finite decimal number and nothing else.
std::optional<double> strictReal(std::string_view text);

// The message followed by its terminator, as it goes on the wire.
QByteArray frame(std::string_view message);

// A field's characters as text (the protocol is single-byte).
inline QString text(std::string_view field)
{
    return QString::fromLatin1(field.data(), qsizetype(field.size()));
}

inline std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

} // namespace wire
