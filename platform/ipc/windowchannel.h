#pragma once

#include "platform/ipc/windowmessage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QTimer;
class QLocalSocket;

namespace platform {

// A window that other processes find by its title and send messages to. Each
// message is handled on the owner's thread by the handler, whose result travels
// back to the sender; the sender blocks until then, as a synchronous send does.
// Frames that are malformed or too large close that sender's connection unanswered.
//
// Senders are bounded: at most kMaxPeers at a time (more are closed at once), and one
// that sends no whole message for the idle time-out is closed. A channel whose
// listening socket fails (for example when the process runs out of descriptors)
// listens again under its title as soon as it can.
class WindowChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<qint64(const WindowMessage&)>;
    static constexpr int kMaxPeers = 32;
    static constexpr int kDefaultIdleTimeoutMs = 5000;
    static constexpr int kRelistenIntervalMs = 500;

    explicit WindowChannel(Handler handler, QObject* parent = nullptr);
    ~WindowChannel() override;

    // Starts answering under the title. Fails when a live window of that title exists.
    bool open(const QString& title);
    void close();
    bool isOpen() const;
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    int peerCount() const { return m_peerCount; }

private:
    void accept();
    struct Peer;
    void serve(Peer& peer);
    bool listen();
    void keepListening();

    Handler m_handler;
    QLocalServer* m_server = nullptr;
    QString m_title;
    QTimer* m_relisten = nullptr;
    int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
    int m_peerCount = 0;
};

// True when a window with this title answers.
bool windowExists(const QString& title);

// Sends a message to the window with this title and waits for the handler's result.
// Nothing when there is no such window or it went away before answering.
std::optional<qint64> sendWindowMessage(const QString& title, const WindowMessage& message,
                                        int timeoutMs = -1);

} // namespace platform
