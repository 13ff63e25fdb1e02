/*
 * Receives one engine log file over a TCP connection that the engine makes back to the console.
 * run opens the target file, takes a transfer number, listens on a system-chosen port of the
 * link's local address, registers the listener in LogTransferList and sends 801. It then waits in
 * a nested event loop for the engine's connection, for an 803 from the engine, for the timeout or
 * for Cancel. receive then writes arriving blocks into the file, up to a byte bound, until the
 * peer closes. Every outcome other than Done removes the partial file.
 */
#include "logs/logtransfer.h"

#include "platform/net/socketerror.h"
#include "platform/net/streamsocket.h"
#include "shell/nestedwait.h"

#include <QFile>

namespace {

constexpr int kBlockSize = 2048;
constexpr int kBacklog = 5;

// Flushes and closes; false when either failed.
bool closeFile(QFile& file)
{
    const bool flushed = file.flush();
    file.close();
    return flushed && file.error() == QFileDevice::NoError;
}

} // namespace

LogTransferList::LogTransferList() = default;
LogTransferList::~LogTransferList() = default;

void LogTransferList::add(int number, std::unique_ptr<platform::StreamSocket> socket)
{
    // Reusing a number replaces its socket and forgets any earlier end text, so endText describes
    // only the current transfer.
    m_open[number] = std::move(socket);
    m_endTexts.erase(number);
}

bool LogTransferList::end(int number, const QString& text)
{
    const auto it = m_open.find(number);
    if (it == m_open.end())
        return false;
    it->second->close();
    m_open.erase(it);
    // The text is kept after the socket is gone so that run, finding the number no longer open,
    // can report why the engine ended it.
    m_endTexts[number] = text;
    // Only the last few texts are of interest; a chatty engine must not grow the map.
    while (m_endTexts.size() > 16)
        m_endTexts.erase(m_endTexts.begin());
    return true;
}

void LogTransferList::drop(int number)
{
    // Erasing destroys the owned listener, and unlike end it records no text.
    m_open.erase(number);
}

QString LogTransferList::endText(int number) const
{
    const auto it = m_endTexts.find(number);
    return it == m_endTexts.end() ? QString() : it->second;
}

CLogTransfer::CLogTransfer(LogTransferList& transfers, Options options)
    : m_transfers(transfers), m_options(std::move(options))
{}

void CLogTransfer::send(const QString& message) const
{
    if (m_options.send)
        m_options.send(message.toLatin1().toStdString());
}

// Records the text as error(), sends it to the engine as a failed 803 (flag 0) when asked, and
// shows it; it always returns Failed so that callers can return its result directly.
CLogTransfer::Result CLogTransfer::fail(int number, const QString& text, bool tellEngine)
{
    m_error = text;
    if (tellEngine)
        send(QStringLiteral("803,%1,0,%2").arg(number).arg(text));
    if (m_options.showMessage)
        m_options.showMessage(text);
    return Result::Failed;
}

CLogTransfer::Result CLogTransfer::run(const QString& fileName, int kind, const QString& path)
{
    m_error.clear();
    QFile file(path);
    // Truncate makes a rerun over an existing temp file start empty. An open failure happens
    // before any number is taken or any message is sent.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = file.errorString();
        return Result::Failed;
    }
    const auto discard = [&file] {
        file.close();
        file.remove();
    };

    const int number = m_transfers.nextNumber();
    auto owned = std::make_unique<platform::StreamSocket>();
    platform::StreamSocket* listener = owned.get();
    // Binding port 0 lets the system pick a free port, which localPort reads back for the 801.
    if (!listener->create() || !listener->bind(0, m_options.bindAddress) ||
        !listener->listen(kBacklog)) {
        discard();
        return fail(number, QStringLiteral("Error creating socket - %1").arg(listener->error()),
                    false);
    }
    const quint16 port = listener->localPort();
    m_transfers.add(number, std::move(owned));
    // The 801 fields are port, transfer number, file name and kind in that order: port 50123,
    // number 7, file LOG.DAT and kind 0 give "801,50123,7,LOG.DAT,0".
    send(QStringLiteral("801,%1,%2,%3,%4").arg(port).arg(number).arg(fileName).arg(kind));

    // The engine's connection; anyone else who knocks is sent away.
    std::unique_ptr<platform::StreamSocket> connection;
    // The handler accepts until accept fails. It keeps the first connection from the engine's
    // address and closes every other one, including later ones from the engine.
    listener->selectEvents(platform::SocketAccept, [&](platform::SocketEvent, int) {
        for (;;) {
            auto candidate = std::make_unique<platform::StreamSocket>();
            if (!listener->accept(*candidate))
                return;
            if (!connection && candidate->peerAddress() == m_options.engineAddress)
                connection = std::move(candidate);
            else
                candidate->close();
        }
    });
    NestedWait wait(m_options.owner);
    const NestedWait::Outcome waited = wait.run(
        m_options.connectWaitMs, [&] { return connection || !m_transfers.contains(number); },
        m_options.cancelled);
    // Once end has erased the number, the listener has been destroyed, so its events are cleared
    // only while the list still holds it.
    if (m_transfers.contains(number))
        listener->selectEvents(0, {});
    if (waited == NestedWait::Outcome::Cancelled || !connection) {
        discard();
        // The engine ended the transfer itself, so nothing is sent back, and its 803 text becomes
        // the error.
        if (!m_transfers.contains(number)) {
            m_error = m_transfers.endText(number);
            return Result::Failed;
        }
        m_transfers.drop(number);
        if (waited == NestedWait::Outcome::Cancelled) {
            send(QStringLiteral("803,%1,0,Cancelled").arg(number));
            return Result::Cancelled;
        }
        // A timeout is recorded and shown but not sent as 803; the number has already been
        // dropped.
        return fail(number, QStringLiteral("Timed out waiting for server connection"), false);
    }
    return receive(*connection, number, fileName, file);
}

CLogTransfer::Result CLogTransfer::receive(platform::StreamSocket& connection, int number,
                                           const QString& fileName, QFile& file)
{
    enum class State { Receiving, Closed, Broken, TooLarge, WriteFailed };
    State state = State::Receiving;
    int error = 0;
    qint64 total = 0;
    // The handler only changes state and the wait below notices it. Events that arrive after state
    // has left Receiving are ignored.
    connection.selectEvents(platform::SocketRead | platform::SocketClose,
                            [&](platform::SocketEvent event, int e) {
                                if (state != State::Receiving)
                                    return;
                                if (event == platform::SocketClose) {
                                    state = e == 0 ? State::Closed : State::Broken;
                                    error = e;
                                    return;
                                }
                                char block[kBlockSize];
                                const int n = connection.receive(block, kBlockSize);
                                if (n == 0) {
                                    state = State::Closed;
                                } else if (n < 0) {
                                    if (connection.error() != platform::sockerr::WouldBlock) {
                                        state = State::Broken;
                                        error = connection.error();
                                    }
                                } else if ((total += n) > m_options.maxBytes) {
                                    state = State::TooLarge;
                                } else if (file.write(block, n) != n) {
                                    state = State::WriteFailed;
                                }
                            });
    NestedWait wait(m_options.owner);
    const NestedWait::Outcome waited = wait.run(
        -1, [&] { return state != State::Receiving; }, m_options.cancelled);
    // Events are cleared before the handler's references to this function's locals go out of
    // scope.
    connection.selectEvents(0, {});
    if (state == State::Closed) {
        connection.shutdownSend();
        connection.close();
        // What the file still buffers reaches the disk only now: a full disk shows here.
        if (closeFile(file)) {
            send(QStringLiteral("803,%1,1,%2").arg(number).arg(fileName));
            return Result::Done;
        }
        // A failed final flush falls through to the failure path as a write error, so the
        // incomplete file is removed.
        state = State::WriteFailed;
    }
    connection.close();
    file.close();
    file.remove();
    m_transfers.drop(number);
    // Among the failures, Cancel is checked first; it is reported as Cancelled and is not shown to
    // the operator.
    if (waited == NestedWait::Outcome::Cancelled) {
        send(QStringLiteral("803,%1,0,Cancelled").arg(number));
        return Result::Cancelled;
    }
    switch (state) {
    case State::TooLarge:
        return fail(number, QStringLiteral("Log file larger than %1 bytes").arg(m_options.maxBytes),
                    true);
    case State::WriteFailed:
        return fail(number, QStringLiteral("Error writing %1").arg(file.fileName()), true);
    default:
        // A broken connection ends here with the socket's error code, which is 0 when no code was
        // reported.
        return fail(number, QStringLiteral("Error Accepting connection - %1").arg(error), true);
    }
}
