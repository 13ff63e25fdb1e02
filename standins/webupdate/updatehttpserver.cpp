/*
 * Answers one HTTP request per loopback connection with files from one directory. Each socket
 * gathers its request head in a dynamic property until the blank line and marks itself answered
 * after that, so later bytes are discarded. The target is then mapped to a regular file under the
 * canonical directory. A fault set for that path, or else for every path, changes the answer in
 * one of six ways. Every answer carries Connection: close; all but the stall and endless ones
 * close the connection once written.
 */
#include "standins/webupdate/updatehttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUrl>

#include <cstdio>

namespace {

// Codes without their own line get the 404 line.
QByteArray statusLine(int code)
{
    switch (code) {
    case 200:
        return "HTTP/1.1 200 OK\r\n";
    case 400:
        return "HTTP/1.1 400 Bad Request\r\n";
    case 405:
        return "HTTP/1.1 405 Method Not Allowed\r\n";
    default:
        return "HTTP/1.1 404 Not Found\r\n";
    }
}

QByteArray contentType(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("ini") || suffix == QLatin1String("drv") ||
        suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// The length is given by the caller and is always stated, even for HEAD, where no body follows.
QByteArray headers(int code, const QByteArray& type, qint64 length)
{
    return statusLine(code) + "Content-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

const QByteArray kPage = "<!DOCTYPE html>\n<html><head><title>Not here</title></head>"
                         "<body><p>The file you asked for has moved.</p></body></html>\n";

} // namespace

void updatehttpdLog(const QString& text)
{
    std::fprintf(stderr, "updatehttpd: %s\n", qPrintable(text));
    std::fflush(stderr);
}

UpdateHttpServer::UpdateHttpServer(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory))
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

// Names are matched exactly, with case.
std::optional<UpdateHttpServer::Fault> UpdateHttpServer::faultNamed(const QString& name)
{
    static const QHash<QString, Fault> names = {
        {QStringLiteral("404"), Fault::NotFound},      {QStringLiteral("html"), Fault::HtmlPage},
        {QStringLiteral("truncate"), Fault::Truncate}, {QStringLiteral("stall"), Fault::Stall},
        {QStringLiteral("corrupt"), Fault::Corrupt},   {QStringLiteral("endless"), Fault::Endless},
    };
    const auto found = names.find(name);
    if (found == names.end())
        return std::nullopt;
    return *found;
}

bool UpdateHttpServer::addFault(const QString& text)
{
    // The fault name is what comes before the first colon, and the path is everything after it. A
    // later fault for the same path, or a later one without a path, replaces the earlier one.
    const QString name = text.section(QLatin1Char(':'), 0, 0);
    const auto fault = faultNamed(name);
    if (!fault)
        return false;
    if (text.contains(QLatin1Char(':')))
        m_byPath.insert(text.section(QLatin1Char(':'), 1), *fault);
    else
        m_everyPath = *fault;
    return true;
}

bool UpdateHttpServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        updatehttpdLog(
            QStringLiteral("cannot listen on port %1: %2").arg(port).arg(m_server.errorString()));
        return false;
    }
    updatehttpdLog(QStringLiteral("serving %1, listening on 127.0.0.1:%2")
                       .arg(m_directory)
                       .arg(m_server.serverPort()));
    return true;
}

UpdateHttpServer::Fault UpdateHttpServer::faultFor(const QString& path) const
{
    // A fault set for this path wins over the one for every path.
    return m_byPath.value(path, m_everyPath);
}

std::optional<UpdateHttpServer::RequestLine>
UpdateHttpServer::parseRequestLine(const QByteArray& head)
{
    // Without a CRLF the whole head is taken as the request line.
    const qsizetype end = head.indexOf("\r\n");
    // The words must be split by single spaces: "GET /a HTTP/1.1" is accepted, while two spaces
    // give an empty word and four words.
    const QList<QByteArray> words = head.left(end < 0 ? head.size() : end).split(' ');
    if (words.size() != 3 || words[0].isEmpty() || !words[1].startsWith('/') ||
        !words[2].startsWith("HTTP/1."))
        return std::nullopt;
    return RequestLine{words[0], words[1]};
}

QString UpdateHttpServer::requestPath(const QByteArray& target)
{
    const qsizetype query = target.indexOf('?');
    // The query is cut off before percent-decoding, so an encoded '?' stays part of the path.
    return QUrl::fromPercentEncoding(query < 0 ? target : target.left(query));
}

std::optional<QString> UpdateHttpServer::localPath(const QString& directory,
                                                   const QByteArray& target)
{
    if (!target.startsWith('/'))
        return std::nullopt;
    const QString path = requestPath(target);
    // The check runs on the decoded path, so "%2e%2e" is refused like "..".
    if (path.contains(QChar(0)) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::nullopt;
    const QString base = QDir(directory).canonicalPath();
    // canonicalFilePath resolves links and is empty for a missing file. A link pointing outside
    // the directory therefore fails the prefix test.
    const QString file = QFileInfo(base + path).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(base + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return std::nullopt;
    return file;
}

void UpdateHttpServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the context object, so the handler goes when the socket is deleted.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (socket->property("answered").toBool()) {
            socket->readAll();
            return;
        }
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        // The limit is checked before looking for the end of the head, so a client that never
        // sends the blank line cannot grow the property past kMaxRequestBytes.
        if (request.size() > kMaxRequestBytes) {
            socket->write(headers(400, "text/plain", 0));
            socket->disconnectFromHost();
            return;
        }
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) {
            socket->setProperty("request", request);
            return;
        }
        // Marked before parsing so that even a refused request gets exactly one answer.
        socket->setProperty("answered", true);
        const auto line = parseRequestLine(request);
        if (!line) {
            socket->write(headers(400, "text/plain", 0));
            socket->disconnectFromHost();
            return;
        }
        respond(socket, line->method, line->target);
    });
}

void UpdateHttpServer::respond(QTcpSocket* socket, const QByteArray& method,
                               const QByteArray& target)
{
    updatehttpdLog(QStringLiteral("%1 %2").arg(QString::fromLatin1(method),
                                               QString::fromLatin1(target.left(200))));
    if (method != "GET" && method != "HEAD") {
        socket->write(headers(405, "text/plain", 0));
        socket->disconnectFromHost();
        return;
    }
    const auto file = localPath(m_directory, target);
    QByteArray body;
    bool found = false;
    if (file) {
        QFile content(*file);
        found = content.open(QIODevice::ReadOnly);
        if (found)
            body = content.readAll();
    }
    // Faults are keyed by the decoded path without its leading slash, e.g. "drivers/x.drv" for
    // "--fault truncate:drivers/x.drv".
    const Fault fault = faultFor(requestPath(target).mid(1));
    // The 404 fault answers 404 even for a file that exists; HEAD gets the headers without the
    // text.
    if (!found || fault == Fault::NotFound) {
        const QByteArray text = "Not found\n";
        socket->write(headers(404, "text/plain", text.size()) + (method == "GET" ? text : ""));
        socket->disconnectFromHost();
        return;
    }
    QByteArray type = contentType(*file);
    // HEAD under the endless fault falls through to the ordinary headers.
    if (fault == Fault::Endless && method == "GET") {
        sendWithoutEnd(socket);
        return;
    }
    if (fault == Fault::HtmlPage) {
        body = kPage;
        type = "text/html; charset=utf-8";
    } else if (fault == Fault::Corrupt && !body.isEmpty()) {
        // Flips bits of the last byte only, so the length still matches and only a digest check
        // notices.
        body[body.size() - 1] = char(body.back() ^ 0x5a);
    }
    socket->write(headers(200, type, body.size()));
    // Under stall the headers promise a body that is never sent, and the connection is left open.
    if (method == "HEAD" || fault == Fault::Stall) {
        if (fault != Fault::Stall)
            socket->disconnectFromHost();
        return;
    }
    // Truncate sends half the body under the full Content-Length: 1000 promised, 500 sent, then
    // the close.
    socket->write(fault == Fault::Truncate ? body.left(body.size() / 2) : body);
    socket->disconnectFromHost();
}

void UpdateHttpServer::sendWithoutEnd(QTcpSocket* socket)
{
    // The body ends with the connection, which this side never closes; more is written
    // as the client takes it, so the server's memory stays flat.
    static const QByteArray chunk(64 * 1024, 'z');
    socket->write(statusLine(200) +
                  "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + chunk);
    // Refills only when less than one chunk is still queued, so at most about two chunks wait in
    // memory.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() < chunk.size())
            socket->write(chunk);
    });
}
