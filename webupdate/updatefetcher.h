#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// Reads one URL of the update server into a device. The transfer runs in a nested
// event loop, so the console goes on handling engine messages meanwhile; a transfer
// that brings no byte for the stall time counts as no answer.
class UpdateFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultStallMs = 30000;

    enum class Outcome {
        Ok,
        NoAnswer,          // no connection, an error status, or silent for too long
        PageInsteadOfFile, // the server sent an HTML page
        Truncated,         // fewer bytes than announced
        DigestMismatch,    // SHA-256 differs from the list's
        TooLarge,          // more than the limit
        WriteFailed,       // the device did not take the bytes (a full disk)
        Cancelled,
    };

    struct Request {
        QUrl url;
        QString sha256;       // hex; not checked when empty
        qint64 maxBytes = -1; // no limit when negative; more is TooLarge
    };

    explicit UpdateFetcher(QObject* parent = nullptr);
    ~UpdateFetcher() override;

    void setStallTimeoutMs(int ms) { m_stallMs = ms; }
    int stallTimeoutMs() const { return m_stallMs; }

    Outcome fetch(const Request& request, QIODevice& sink);

    // Ends the transfer in progress with Cancelled; cancelled() stays true until
    // clearCancelled(), so the caller can skip what remains.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    void clearCancelled() { m_cancelled = false; }

    // Whether the first bytes of a body are an HTML page rather than a file.
    static bool looksLikePage(const QByteArray& head);

signals:
    void started(const QUrl& url);
    // Bytes so far and the announced total (-1 when unknown).
    void progress(qint64 received, qint64 total);

private:
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    int m_stallMs = kDefaultStallMs;
    bool m_cancelled = false;
};
