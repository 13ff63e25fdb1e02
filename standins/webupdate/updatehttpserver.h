#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <optional>

class QTcpSocket;

// A small static HTTP/1.1 server for the update content: GET and HEAD of the files of
// one directory, with Content-Length, one request per connection. Faults for tests can
// be switched on for every path or for one path.
class UpdateHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None,
        NotFound, // 404 for a file that exists
        HtmlPage, // 200 with an HTML page in place of the file
        Truncate, // the full length announced, half of the body sent, then closed
        Stall,    // the headers and nothing more; the connection stays open
        Corrupt,  // the body with its last byte changed, so its digest no longer matches
        Endless,  // no length announced, and bytes without end while the client reads
    };

    static constexpr qsizetype kMaxRequestBytes = 8192;

    explicit UpdateHttpServer(QString directory, QObject* parent = nullptr);

    // "404", "html", "truncate", "stall", "corrupt" or "endless", optionally followed by ":" and
    // the path it applies to (without the leading "/"); false for an unknown switch.
    bool addFault(const QString& text);
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    struct RequestLine {
        QByteArray method;
        QByteArray target; // starts with "/"
    };

    static std::optional<Fault> faultNamed(const QString& name);
    // The first line of a request; nothing when it is not "<method> /<path> HTTP/1.x".
    static std::optional<RequestLine> parseRequestLine(const QByteArray& head);
    // The decoded path of a request target, without its query.
    static QString requestPath(const QByteArray& target);
    // The file a request path names inside the directory, or nothing.
    static std::optional<QString> localPath(const QString& directory, const QByteArray& target);

private:
    void serve(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& method, const QByteArray& target);
    static void sendWithoutEnd(QTcpSocket* socket);
    Fault faultFor(const QString& path) const;

    QString m_directory;
    QTcpServer m_server;
    Fault m_everyPath = Fault::None;
    QHash<QString, Fault> m_byPath;
};

void updatehttpdLog(const QString& text);
