#pragma once

#include <QString>

class QFile;
class QWidget;

#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace platform {
class StreamSocket;
}

// The console's open transfers: the listening socket of each transfer number, kept
// until the engine ends the transfer with its 803. Numbers come from one counter for
// the whole console.
class LogTransferList {
public:
    LogTransferList();
    ~LogTransferList();

    int nextNumber() { return ++m_counter; }
    void add(int number, std::unique_ptr<platform::StreamSocket> socket);
    bool contains(int number) const { return m_open.count(number) != 0; }
    // The engine's 803: the transfer's listening socket is closed; false for a number
    // that is not open. The text goes to a transfer still waiting for its connection.
    bool end(int number, const QString& text = {});
    void drop(int number);
    QString endText(int number) const;
    int size() const { return int(m_open.size()); }

private:
    int m_counter = 0;
    std::map<int, std::unique_ptr<platform::StreamSocket>> m_open;
    std::map<int, QString> m_endTexts;
};

// One file sent by the engine over a connection it makes to the console: the console
// listens on its own end of the engine link, asks with 801, takes the engine's
// connection only (strangers are closed while the wait goes on), and writes what
// arrives into the temp file, up to a bound.
class CLogTransfer {
public:
    struct Options {
        quint32 bindAddress = 0;   // the engine link's local address
        quint32 engineAddress = 0; // the only peer accepted
        int connectWaitMs = 20000;
        qint64 maxBytes = qint64(256) << 20;
        std::function<int(std::string_view)> send;
        // Asked while the transfer waits; it only looks (see NestedWait).
        std::function<bool()> cancelled;
        // The window the transfer runs for: it keeps its parts while the transfer waits.
        QWidget* owner = nullptr;
        // Failures are shown to the operator as well as sent.
        std::function<void(const QString&)> showMessage;
    };
    enum class Result { Done, Failed, Cancelled };

    CLogTransfer(LogTransferList& transfers, Options options);

    // Fetches fileName (log kind kind) into path. A failed or cancelled transfer leaves
    // no file at path.
    Result run(const QString& fileName, int kind, const QString& path);

    // What went wrong, as it was sent to the engine.
    const QString& error() const { return m_error; }

private:
    Result receive(platform::StreamSocket& connection, int number, const QString& fileName,
                   QFile& file);
    void send(const QString& message) const;
    Result fail(int number, const QString& text, bool tellEngine);

    LogTransferList& m_transfers;
    Options m_options;
    QString m_error;
};
