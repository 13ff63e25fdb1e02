#pragma once

#include <QByteArray>

namespace gwserver {

// Cuts HTTP/1.x requests (request line and header fields) out of a byte stream, one at
// a time, so pipelined requests are answered in order. What a peer has sent beyond the
// request being read is held to the limit: a request head that does not end within it
// is too large.
class CHttpRequestReader {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        int minorVersion = 1; // HTTP/1.0 or HTTP/1.1
        bool close = false;   // the client asked to close, or speaks HTTP/1.0
        bool hasBody = false; // Content-Length other than 0, or Transfer-Encoding
    };
    enum class Result { Incomplete, Complete, TooLarge, Malformed, UnsupportedVersion };

    explicit CHttpRequestReader(qsizetype limit = 8192) : m_limit(limit) {}

    // How many more bytes may be appended now.
    qsizetype room() const { return qMax<qsizetype>(0, m_limit - m_buffer.size()); }
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    bool empty() const { return m_buffer.isEmpty(); }

    // Takes the next complete request out of the buffer. After anything but Complete or
    // Incomplete the stream cannot be followed any further.
    Result next(Request* request);

private:
    qsizetype m_limit;
    QByteArray m_buffer;
};

} // namespace gwserver
