#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace gwserver {

// One engine message without its "||": the code and the text after the first ",".
struct CWireMessage {
    int code = 0;
    bool codeValid = false; // the code field held only digits and fitted an int
    QByteArray rest;
};

// Splits a message into code and rest. A code field that is not a plain decimal
// number is reported as invalid rather than guessed at.
CWireMessage parseWireMessage(const QByteArray& text);

// Frames an outgoing message: the text followed by "||".
QByteArray frameMessage(const QByteArray& text);

// Fields of a message body, cut at every ",". Reading past the end yields nothing.
class CWireFields {
public:
    explicit CWireFields(const QByteArray& rest);

    qsizetype count() const { return m_fields.size(); }
    QByteArray text(qsizetype i) const { return i < m_fields.size() ? m_fields[i] : QByteArray(); }
    // The field at i and everything after it, commas included.
    QByteArray remainder(qsizetype i) const;
    // A decimal integer (optional sign, blanks around allowed); anything else, or a
    // value outside int, is no number.
    std::optional<int> integer(qsizetype i) const;
    std::optional<double> real(qsizetype i) const;

private:
    QByteArray m_rest;
    QList<QByteArray> m_fields;
};

std::optional<int> parseStrictInt(const QByteArray& text);

// The receive side of one connection: collects bytes and cuts complete messages at
// "||". The buffer is bounded: a peer that sends more than the limit without a
// terminator loses that text, and everything up to its next terminator is skipped,
// so one runaway message cannot grow memory or wedge the connection.
class CWireCutter {
public:
    static constexpr qsizetype kDefaultLimit = 64 * 1024;

    explicit CWireCutter(qsizetype limit = kDefaultLimit) : m_limit(limit) {}

    void append(const QByteArray& bytes);
    // The next complete, non-empty message, or nothing.
    std::optional<QByteArray> next();

    qsizetype buffered() const { return m_buffer.size(); }
    bool discarding() const { return m_discarding; }
    // How many oversize messages have been thrown away.
    int overflows() const { return m_overflows; }

private:
    QByteArray m_buffer;
    qsizetype m_limit;
    bool m_discarding = false;
    int m_overflows = 0;
};

} // namespace gwserver
