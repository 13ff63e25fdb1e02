/*
 * Downloads one URL into a caller's device while a nested wait keeps the event loop running, then
 * gives a single verdict. The take lambda handles each arrival: it rejects an error status or an
 * HTML content type before the first byte, enforces the size limit against both the announced
 * length and the running count, and streams bytes to the sink while hashing them and keeping the
 * first 1024 for a page test. fail keeps only the first failure and aborts the reply. The final
 * checks run in a fixed order: cancel, recorded failure, truncation, network error or stall, page
 * sniffing, then digest.
 */
#include "webupdate/updatefetcher.h"

#include "shell/nestedwait.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// How much of the body's start is kept for looksLikePage.
constexpr qsizetype kHeadBytes = 1024;
// What the network layer may hold ahead of the fetch: a server faster than the disk then
// waits, and a body past the limit is cut within this much of it.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

bool isPageType(const QNetworkReply& reply)
{
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    // Parameters after ";" are dropped, so "TEXT/HTML; charset=utf-8" counts as a page.
    return type.section(QLatin1Char(';'), 0, 0)
               .trimmed()
               .compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0;
}

qint64 announcedLength(const QNetworkReply& reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // -1 when the server announced no length.
    return length.isValid() ? length.toLongLong() : -1;
}

bool badStatus(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // file: URLs carry no status.
    return status.isValid() && (status.toInt() < 200 || status.toInt() > 299);
}

} // namespace

UpdateFetcher::UpdateFetcher(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{}

UpdateFetcher::~UpdateFetcher() = default;

bool UpdateFetcher::looksLikePage(const QByteArray& head)
{
    // Fourteen characters is exactly the length of "<!doctype html"; leading whitespace is trimmed
    // first, so "  <!DOCTYPE HTML>" matches.
    const QByteArray start = head.trimmed().left(14).toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html");
}

void UpdateFetcher::cancel()
{
    // The flag is set before the abort, so fetch sees it once the wait ends, and each later fetch
    // returns Cancelled at once until clearCancelled().
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

UpdateFetcher::Outcome UpdateFetcher::fetch(const Request& request, QIODevice& sink)
{
    if (m_cancelled)
        return Outcome::Cancelled;
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);
    // The body as stored, so its length and digest are the file's.
    networkRequest.setRawHeader("Accept-Encoding", "identity");
    emit started(request.url);
    QNetworkReply* reply = m_network->get(networkRequest);
    // The read buffer is capped, so the network layer cannot run far ahead of what take() has
    // checked and written.
    reply->setReadBufferSize(kReadAheadBytes);
    m_reply = reply;

    // The wait's time-out is the stall time, counted afresh by every byte that comes.
    NestedWait wait;
    bool stalled = false;
    std::optional<Outcome> failure;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray head;
    qint64 received = 0;

    auto fail = [&](Outcome outcome) {
        if (!failure)
            failure = outcome;
        reply->abort();
    };
    auto take = [&] {
        if (failure)
            return;
        // Header checks run only while nothing has been received, i.e. at the first arrival, or at
        // the final take() when no byte came at all.
        if (received == 0 && (badStatus(*reply) || isPageType(*reply))) {
            fail(badStatus(*reply) ? Outcome::NoAnswer : Outcome::PageInsteadOfFile);
            return;
        }
        // A length announced past the limit fails before a byte is written.
        if (received == 0 && request.maxBytes >= 0 && announcedLength(*reply) > request.maxBytes) {
            fail(Outcome::TooLarge);
            return;
        }
        const QByteArray bytes = reply->readAll();
        if (bytes.isEmpty())
            return;
        // Only an arrival that brings bytes restarts the stall timer.
        wait.restartTimeout(m_stallMs);
        received += bytes.size();
        // The running total is checked before writing: with maxBytes 1000, 900 bytes received and
        // a 200-byte chunk, the total of 1100 fails and none of that chunk is written.
        if (request.maxBytes >= 0 && received > request.maxBytes) {
            fail(Outcome::TooLarge);
            return;
        }
        if (head.size() < kHeadBytes)
            head += bytes.left(kHeadBytes - head.size());
        digest.addData(bytes);
        if (sink.write(bytes) != bytes.size()) {
            fail(Outcome::WriteFailed);
            return;
        }
        emit progress(received, announcedLength(*reply));
    };
    const QObject during; // the connections end with the fetch
    connect(reply, &QNetworkReply::readyRead, &during, take);
    connect(reply, &QNetworkReply::finished, &during, [&] { wait.finish(); });
    // A reply that is already finished skips the wait; a time-out marks the transfer as stalled
    // and aborts it.
    if (!reply->isFinished() && wait.run(m_stallMs) == NestedWait::Outcome::TimedOut) {
        stalled = true;
        fail(Outcome::NoAnswer);
    }
    // One more take() picks up bytes still buffered when the wait ended.
    take();

    // The length and error are read before the reply is handed to deleteLater; clearing m_reply
    // stops cancel() from aborting a reply that is no longer running.
    const qint64 announced = announcedLength(*reply);
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    m_reply.clear();

    if (m_cancelled)
        return Outcome::Cancelled;
    if (failure)
        return *failure;
    // Announced 5000 but received 4000 counts as Truncated, even when the network layer reports no
    // error.
    if (announced >= 0 && received < announced)
        return Outcome::Truncated;
    if (error != QNetworkReply::NoError || stalled)
        return Outcome::NoAnswer;
    if (looksLikePage(head))
        return Outcome::PageInsteadOfFile;
    if (!request.sha256.isEmpty() &&
        digest.result().toHex() != request.sha256.trimmed().toLower().toLatin1())
        return Outcome::DigestMismatch;
    return Outcome::Ok;
}
