/*
 * Parses HTTP/1.x request heads out of the buffer that append() fills. next() skips leading blank
 * lines, finds the blank line that ends a head, checks the request line and the header names, and
 * fills a Request with method, target, minor version and the close and body flags. Only a complete
 * head is taken from the buffer, and the bytes after it stay for the next call, which is how
 * pipelined requests come out in order. The limit is checked both while waiting and against the
 * finished head.
 */
#include "standins/engine/httprequestreader.h"

#include <QList>

namespace gwserver {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Besides letters and digits, only these marks may appear in a method or a header name.
    return QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

bool isVisible(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    return true;
}

// The end of the head (just past its empty line), or -1 while it has not come.
qsizetype headEnd(const QByteArray& buffer)
{
    // Each line feed may end a line, and the head ends where one is followed by another line feed
    // or by CR LF. For "GET / HTTP/1.1\r\n\r\n" the first \n is at 15 and is followed by \r\n, so
    // the end is 18, the whole text.
    for (qsizetype i = buffer.indexOf('\n'); i >= 0; i = buffer.indexOf('\n', i + 1)) {
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n')
            return i + 2;
        if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

bool hasToken(const QByteArray& list, const char* token)
{
    for (const QByteArray& item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

CHttpRequestReader::Result CHttpRequestReader::next(Request* request)
{
    // Empty lines before a request are allowed (a client may end a body with one).
    qsizetype start = 0;
    while (start < m_buffer.size() && (m_buffer[start] == '\r' || m_buffer[start] == '\n'))
        ++start;
    m_buffer.remove(0, start);
    const qsizetype end = headEnd(m_buffer);
    if (end < 0)
        return m_buffer.size() >= m_limit ? Result::TooLarge : Result::Incomplete;
    if (end > m_limit)
        return Result::TooLarge;
    QList<QByteArray> lines = m_buffer.left(end).split('\n');
    // The head is removed before it is checked, so a malformed head is gone from the buffer as
    // well.
    m_buffer.remove(0, end);
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);

    const QList<QByteArray> parts = lines.value(0).split(' ');
    // The target only needs visible bytes. A double space gives an extra, empty part and fails the
    // part count.
    if (parts.size() != 3 || !isToken(parts[0]) || !isVisible(parts[1]))
        return Result::Malformed;
    const QByteArray& version = parts[2];
    // The shape is checked first, so "HTTP/2.0" is well formed and answers UnsupportedVersion
    // rather than Malformed.
    if (!version.startsWith("HTTP/") || version.size() != 8 || version[6] != '.')
        return Result::Malformed;
    if (version != "HTTP/1.0" && version != "HTTP/1.1")
        return Result::UnsupportedVersion;
    *request = Request{parts[0], parts[1], version[7] - '0', version == "HTTP/1.0", false};

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        // A line with no colon, or one that starts with a colon, is Malformed. A name with a space
        // before the colon fails isToken.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon)))
            return Result::Malformed;
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A Content-Length of exactly "0" leaves hasBody as it was, and any Transfer-Encoding at
        // all sets it.
        if (name == "connection" && hasToken(value, "close"))
            request->close = true;
        else if (name == "content-length" && value != "0")
            request->hasBody = true;
        else if (name == "transfer-encoding")
            request->hasBody = true;
    }
    return Result::Complete;
}

} // namespace gwserver
