#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

namespace gwserver {

// Writes the Prometheus text exposition (version 0.0.4): families with their HELP and
// TYPE lines, and samples with labels. Names are the caller's own and must already be
// valid metric and label names; label values may hold anything (they come from peers
// and settings files) and are escaped, and made valid UTF-8, here.
class CExpositionWriter {
public:
    enum class Type { Gauge, Counter };
    struct Label {
        std::string_view name;
        std::string_view value; // escaped already: see escapedLabelValue()
    };

    explicit CExpositionWriter(size_t reserve = 0) { m_text.reserve(reserve); }

    void family(std::string_view name, std::string_view help, Type type);
    // A sample of the family written last: name{labels} value.
    void sample(std::string_view name, std::initializer_list<Label> labels, double value);

    const std::string& text() const { return m_text; }
    QByteArray take() { return QByteArray::fromStdString(m_text); }

    // A label value as the format wants it between its quotes: backslash, double quote
    // and line feed escaped. Bytes that are not UTF-8 are read as Latin-1, the engine's
    // own text encoding, so every value is valid UTF-8.
    static std::string escapedLabelValue(std::string_view raw);
    // A number as the format writes it: the shortest text that reads back the same,
    // "NaN", "+Inf" or "-Inf".
    static void appendNumber(std::string& out, double value);

private:
    std::string m_text;
};

} // namespace gwserver
