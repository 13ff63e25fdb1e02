#include "standins/engine/wiremessage.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace gwserver {

std::optional<int> parseStrictInt(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > 12)
        return std::nullopt;
    qsizetype i = 0;
    if (t[0] == '-' || t[0] == '+')
        i = 1;
    if (i == t.size())
        return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        value = value * 10 + (t[i] - '0');
    }
    if (t[0] == '-')
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

CWireMessage parseWireMessage(const QByteArray& text)
{
    CWireMessage message;
    const qsizetype comma = text.indexOf(',');
    const QByteArray codeText = comma < 0 ? text : text.left(comma);
    if (comma >= 0)
        message.rest = text.mid(comma + 1);
    if (const auto code = parseStrictInt(codeText); code && *code >= 0) {
        message.code = *code;
        message.codeValid = true;
    }
    return message;
}

QByteArray frameMessage(const QByteArray& text)
{
    return text + "||";
}

CWireFields::CWireFields(const QByteArray& rest) : m_rest(rest)
{
    if (!rest.isEmpty())
        m_fields = rest.split(',');
}

QByteArray CWireFields::remainder(qsizetype i) const
{
    if (i >= m_fields.size())
        return {};
    qsizetype pos = 0;
    for (qsizetype k = 0; k < i; ++k)
        pos += m_fields[k].size() + 1;
    return m_rest.mid(pos);
}

std::optional<int> CWireFields::integer(qsizetype i) const
{
    if (i >= m_fields.size())
        return std::nullopt;
    return parseStrictInt(m_fields[i]);
}

std::optional<double> CWireFields::real(qsizetype i) const
{
    if (i >= m_fields.size())
        return std::nullopt;
    const QByteArray t = m_fields[i].trimmed();
    if (t.isEmpty() || t.size() > 32)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void CWireCutter::append(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

std::optional<QByteArray> CWireCutter::next()
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf("||");
        if (end < 0) {
            if (m_buffer.size() > m_limit) {
                // Keep a trailing "|": it may be the first half of the terminator.
                const bool halfTerminator = m_buffer.endsWith('|');
                m_buffer.clear();
                if (halfTerminator)
                    m_buffer.append('|');
                if (!m_discarding)
                    ++m_overflows;
                m_discarding = true;
            }
            return std::nullopt;
        }
        QByteArray message = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        if (m_discarding) {
            m_discarding = false;
            continue;
        }
        if (message.isEmpty())
            continue;
        if (message.size() > m_limit) {
            ++m_overflows;
            continue;
        }
        return message;
    }
}

} // namespace gwserver
