#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace wire {

// Reads the comma-separated fields of a message's rest, left to right, with one rule
// for the last field: a field is the text up to the next ","; the text after the last
// "," is the last field when it is not empty. So "a,,b" holds "a", "" and "b", and
// "a," holds only "a".
//
// Each read says whether the field may be the last one: with CommaRequired a field
// that no "," follows counts as missing (and the reader stays where it was), with
// LastMayEnd it is taken. Once the last field has been taken every further field is
// missing.
class FieldReader {
public:
    enum Ending { CommaRequired, LastMayEnd };

    explicit FieldReader(std::string_view rest) : m_rest(rest) {}

    std::optional<std::string_view> field(Ending ending = CommaRequired);
    // A field read as the C library reads a number: leading digits, 0 without any.
    std::optional<int> number(Ending ending = CommaRequired);

    bool atEnd() const { return m_rest.empty(); }
    // Everything not taken yet, commas included (a last field that may hold ",").
    std::string_view remainder() const { return m_rest; }

private:
    std::string_view m_rest;
};

// Every field of a rest, by index, for handlers that look at fields out of order. The
// fields are the ones FieldReader yields with LastMayEnd.
class Fields {
public:
    explicit Fields(std::string_view rest);

    size_t count() const { return m_fields.size(); }
    // The field at i; empty past the end.
    std::string_view at(size_t i) const
    {
        return i < m_fields.size() ? m_fields[i] : std::string_view();
    }
    // The field at i and everything after it, commas included.
    std::string_view remainder(size_t i) const;
    // Strict readings (see strictInt, strictReal): nothing past the end or for text
    // that is not plainly a number.
    std::optional<int> integer(size_t i) const;
    std::optional<double> real(size_t i) const;

private:
    std::string_view m_rest;
    std::vector<std::string_view> m_fields;
};

} // namespace wire
