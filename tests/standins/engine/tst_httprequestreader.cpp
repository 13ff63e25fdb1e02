// Cutting HTTP requests out of what a scraper (or anyone) sends the metrics endpoint.

#include "standins/engine/httprequestreader.h"
#include "tests/support/casename.h"

#include <QList>

#include <gtest/gtest.h>


namespace {

using gwserver::CHttpRequestReader;
using Result = CHttpRequestReader::Result;

// One expectation per call of next(). The defaults let an entry give only a result, as
// {Result::Incomplete} does, because the remaining fields are checked only when that call returns
// Complete.
struct Expected {
    Result result;
    const char* method = "";
    const char* target = "";
    int minor = 1;
    bool close = false;
    bool hasBody = false;
};

struct ReaderCase {
    const char* what;
    QByteArray bytes;
    QList<Expected> expected; // one per call of next(), in order
};

class HttpRequestReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(HttpRequestReader, CutsRequests)
{
    // The 8192 passed here is the size the oversized cases below must exceed: an 8209-byte header
    // line, or 9000 bytes with no line end, both expect TooLarge.
    CHttpRequestReader reader(8192);
    // Only the bytes the reader has room for are handed over, so a case longer than the room tests
    // a reader that is full.
    reader.append(GetParam().bytes.left(reader.room()));
    for (const Expected& e : GetParam().expected) {
        CHttpRequestReader::Request r;
        // Each call cuts at most one request from what is buffered. The pipelined case needs four
        // calls: three Complete requests, then Incomplete for the leftover "GET /met".
        const Result result = reader.next(&r);
        // Compared as ints, so a mismatch prints the two numeric results.
        ASSERT_EQ(int(result), int(e.result));
        // Only a Complete result fills the request, so there is nothing else to check otherwise.
        if (result != Result::Complete)
            continue;
        EXPECT_EQ(r.method, e.method);
        EXPECT_EQ(r.target, e.target);
        EXPECT_EQ(r.minorVersion, e.minor);
        EXPECT_EQ(r.close, e.close);
        EXPECT_EQ(r.hasBody, e.hasBody);
    }
}

// "X-Pad: " (7 bytes), 8200 'a' and CRLF make 8209 bytes, more than 8192 for this one line alone.
const QByteArray kLongHeader = "X-Pad: " + QByteArray(8200, 'a') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, HttpRequestReader,
    ::testing::Values(
        ReaderCase{"a scrape",
                   "GET /metrics HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n",
                   {{Result::Complete, "GET", "/metrics"}, {Result::Incomplete}}},
        ReaderCase{
            "head not ended yet", "GET /metrics HTTP/1.1\r\nHost: x\r\n", {{Result::Incomplete}}},
        ReaderCase{
            "pipelined, in order",
            "GET /metrics HTTP/1.1\r\n\r\nHEAD /a?b HTTP/1.1\r\n\r\nPOST /metrics HTTP/1.1\r\n"
            "Content-Length: 0\r\n\r\nGET /met",
            {{Result::Complete, "GET", "/metrics"},
             {Result::Complete, "HEAD", "/a?b"},
             {Result::Complete, "POST", "/metrics"},
             {Result::Incomplete}}},
        ReaderCase{"bare line feeds and a blank line before the request",
                   "\r\n\nGET /metrics HTTP/1.1\nHost: x\n\n",
                   {{Result::Complete, "GET", "/metrics"}}},
        ReaderCase{"HTTP/1.0 closes",
                   "GET /metrics HTTP/1.0\r\n\r\n",
                   {{Result::Complete, "GET", "/metrics", 0, true}}},
        ReaderCase{"asked to close",
                   "GET /metrics HTTP/1.1\r\nConnection: TE, Close\r\n\r\n",
                   {{Result::Complete, "GET", "/metrics", 1, true}}},
        ReaderCase{"a body announced",
                   "POST /metrics HTTP/1.1\r\nContent-Length: 12\r\n\r\n",
                   {{Result::Complete, "POST", "/metrics", 1, false, true}}},
        ReaderCase{"a chunked body",
                   "PUT /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
                   {{Result::Complete, "PUT", "/x", 1, false, true}}},
        ReaderCase{"a head over the limit",
                   "GET /metrics HTTP/1.1\r\n" + kLongHeader + "\r\n",
                   {{Result::TooLarge}}},
        ReaderCase{"bytes without any line end", QByteArray(9000, 'x'), {{Result::TooLarge}}},
        ReaderCase{"garbage",
                   QByteArray("\x16\x03\x01\x02\x00\x01\x00\r\n\r\n", 11),
                   {{Result::Malformed}}},
        ReaderCase{"no version", "GET /metrics\r\n\r\n", {{Result::Malformed}}},
        ReaderCase{"two spaces", "GET  /metrics HTTP/1.1\r\n\r\n", {{Result::Malformed}}},
        ReaderCase{
            "a header without a colon", "GET / HTTP/1.1\r\nbroken\r\n\r\n", {{Result::Malformed}}},
        ReaderCase{"a header name with a space",
                   "GET / HTTP/1.1\r\nBad Name: x\r\n\r\n",
                   {{Result::Malformed}}},
        ReaderCase{
            "another version", "GET /metrics HTTP/2.0\r\n\r\n", {{Result::UnsupportedVersion}}}),
    gwtest::CaseName());

// A request that grows past the limit a few bytes at a time is refused as soon as the
// limit is reached, however the bytes arrive.
TEST(HttpRequestReaderLimit, HoldsNoMoreThanTheLimit)
{
    // A limit of 64 keeps the trickle short: the 26-byte start leaves room for 38 more bytes, so
    // the loop runs 38 times.
    CHttpRequestReader reader(64);
    CHttpRequestReader::Request r;
    const QByteArray line = "GET /metrics HTTP/1.1\r\nX: ";
    reader.append(line);
    for (int i = 0; reader.room() > 0; ++i) {
        // Guards against a loop without end if room() never reaches zero.
        ASSERT_LT(i, 64);
        // The header line never ends, so every call before the buffer is full must still wait for
        // more.
        ASSERT_EQ(int(reader.next(&r)), int(Result::Incomplete));
        reader.append(QByteArray("y").left(reader.room()));
    }
    // With room() at zero and no end of head in the buffer, the reader can only refuse.
    EXPECT_EQ(int(reader.next(&r)), int(Result::TooLarge));
}

} // namespace
