#pragma once

#include "platform/system/decimal.h"

#include <QByteArray>

#include <string_view>

// The engine protocol's framing: a message is printable ASCII ended by "||"; it starts
// with a decimal code, followed by "," and the rest when there is more. The rest is a
// list of fields separated by "," (empty fields allowed, no quoting).
namespace wire {

inline constexpr std::string_view kTerminator = "||";

struct Message {
    int code = 0;
    std::string_view rest;
};

// Code and rest of one message (without its terminator). Without a "," the whole text
// is the code and the rest is empty.
Message decode(std::string_view message);

// The message followed by its terminator, as it goes on the wire.
QByteArray frame(std::string_view message);

// Walks the fields of a rest one by one.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : m_text(text) {}

    // False once every field has been taken. An empty rest holds no field; a rest
    // ending in "," holds a last, empty field.
    bool atEnd() const { return m_done; }
    // The next field (up to the next ","); an empty view after the end.
    std::string_view next();
    int nextInt() { return platform::leadingInt(next()); }
    // Everything not taken yet, commas included (for a last field that may hold ",").
    std::string_view remainder() const { return m_done ? std::string_view() : m_text; }

private:
    std::string_view m_text;
    bool m_done = m_text.empty();
};

} // namespace wire
