#pragma once

#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <QByteArray>

#include <optional>

namespace gwserver {

// One engine message without its "||": the code and the text after the first ",".
struct CWireMessage {
    int code = 0;
    bool codeValid = false; // the code field held only digits and fitted an int
    QByteArray rest;
};

// Splits a message into code and rest. The engine is stricter than the console: a
// code field that is not plainly a decimal number is reported as invalid rather than
// read as far as it goes.
CWireMessage parseWireMessage(const QByteArray& text);

// The fields of a message body as the engine's handlers read them: the shared field
// rules (wire::Fields) over text the object keeps.
class CWireFields {
public:
    explicit CWireFields(const QByteArray& rest) : m_rest(rest), m_fields(wire::view(m_rest)) {}
    CWireFields(const CWireFields&) = delete;
    CWireFields& operator=(const CWireFields&) = delete;

    qsizetype count() const { return qsizetype(m_fields.count()); }
    QByteArray text(qsizetype i) const { return bytes(m_fields.at(size_t(i))); }
    // The field at i and everything after it, commas included.
    QByteArray remainder(qsizetype i) const { return bytes(m_fields.remainder(size_t(i))); }
    std::optional<int> integer(qsizetype i) const { return m_fields.integer(size_t(i)); }
    std::optional<double> real(qsizetype i) const { return m_fields.real(size_t(i)); }

private:
    static QByteArray bytes(std::string_view v) { return {v.data(), qsizetype(v.size())}; }

    QByteArray m_rest;
    wire::Fields m_fields;
};

} // namespace gwserver
