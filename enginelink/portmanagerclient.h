#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class CPHClientSocket;
class QEventLoop;

// Asks the port manager of a host on which TCP port one of its services listens, in
// one short conversation: connect, register, ask, goodbye, close. Nothing is kept
// between conversations.
class PortManagerClient {
public:
    static constexpr quint16 kDefaultPort = 53333;
    static constexpr int kEngineService = 0;
    static constexpr int kAlertLogService = 5;

    // While waiting for a reply the client serves the thread's events; the idle
    // callback runs after each round without a reply, and returning 0 aborts the wait.
    using IdleCallback = std::function<int()>;

    struct ReplyWait {
        int rounds = 40;
        int periodMs = 250;
    };

    explicit PortManagerClient(IdleCallback idle = {});
    PortManagerClient(IdleCallback idle, ReplyWait wait);
    ~PortManagerClient();
    PortManagerClient(const PortManagerClient&) = delete;
    PortManagerClient& operator=(const PortManagerClient&) = delete;

    // The whole conversation with a client of its own. An empty host is this
    // computer; manager port 0 is the port of the port manager's settings file.
    static bool lookUpPort(const QString& host, quint16 managerPort, int service,
                           const IdleCallback& idle, int* port);

    // The port manager port of a settings file ("Port" of "[Application]", the last
    // one wins), kDefaultPort when the file, the section or the key is missing. Values
    // that are no TCP port are passed over.
    static quint16 portManagerPort(const QString& settingsFile);
    // ... of the installation's file.
    static quint16 portManagerPort();

    // The settings file read when the manager port is 0; the installation's by default.
    void setSettingsFile(const QString& path) { m_settingsFile = path; }

    // The steps of lookUpPort, on this client.
    bool lookUp(const QString& host, quint16 managerPort, int service, int* port);
    bool openConversation(const QString& host, quint16 managerPort);
    bool askPort(int service, int* port);
    void sayGoodbyeAndClose();

    bool registered() const { return m_registered; }
    int answerService() const { return m_answerService; }
    int answerPort() const { return m_answerPort; }
    int lastReplyNumber() const { return m_replyNumber; }
    // Replies handled during the current or last wait.
    int repliesSignalled() const { return m_repliesSignalled; }
    // Error of the last failed socket step.
    int socketError() const { return m_socketError; }

    // One reply message (without its "||"), as the conversation's socket hands it over.
    void handleReply(std::string_view message);
    // The conversation's socket was closed by the port manager.
    void connectionClosed();

private:
    bool send(std::string_view message);
    bool waitForReply();
    void signalReply();

    IdleCallback m_idle;
    ReplyWait m_wait;
    QString m_settingsFile;
    std::unique_ptr<CPHClientSocket> m_socket;
    bool m_registered = false;
    int m_answerService = -1;
    int m_answerPort = -1;
    int m_replyNumber = 0;
    bool m_waiting = false;
    bool m_replySignalled = false;
    bool m_closed = false;
    int m_repliesSignalled = 0;
    int m_socketError = 0;
    QEventLoop* m_loop = nullptr;
};
