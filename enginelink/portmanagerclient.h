#pragma once

#include "wire/receivebuffer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <string_view>

class CClientSocket;

// Asks the port manager of a host on which TCP port one of its services listens, in
// one short conversation: connect, register, ask, goodbye, close. The conversation
// runs on notifications; its outcome arrives as finished(), never from inside the call
// that started it. Nothing is kept between conversations.
class PortManagerClient : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 53333;
    static constexpr int kEngineService = 0;
    static constexpr int kAlertLogService = 5;
    static constexpr int kMaxReceive = 1024;

    // A reply is waited for `rounds` times `periodMs`.
    struct ReplyWait {
        int rounds = 40;
        int periodMs = 250;
    };

    explicit PortManagerClient(ReplyWait wait, QObject* parent = nullptr);
    explicit PortManagerClient(QObject* parent = nullptr) : PortManagerClient(ReplyWait(), parent)
    {}
    ~PortManagerClient() override;

    // The port manager port of a settings file ("Port" of "[Application]", the last
    // one wins), kDefaultPort when the file, the section or the key is missing. Values
    // that are no TCP port are passed over.
    static quint16 portManagerPort(const QString& settingsFile);
    // ... of the installation's file.
    static quint16 portManagerPort();
    // The settings file read when the manager port is 0; the installation's by default.
    void setSettingsFile(const QString& path) { m_settingsFile = path; }

    // Starts a conversation with the port manager of host (empty: this computer) on
    // managerPort (0: the one of the settings file) about one service. A conversation
    // still running is abandoned first.
    void lookUp(const QString& host, quint16 managerPort, int service);
    // Ends the conversation now, with a goodbye when registered; no finished() follows.
    void abort();
    bool isRunning() const { return m_step != Step::Idle; }

    bool registered() const { return m_registered; }
    int answerService() const { return m_answerService; }
    int answerPort() const { return m_answerPort; }
    int lastReplyNumber() const { return m_replyNumber; }
    // Replies handled since the last request was sent.
    int repliesSinceRequest() const { return m_repliesSinceRequest; }
    // Error of the last failed socket step.
    int socketError() const { return m_socketError; }

    // One reply message (without its "||"): what it says to the conversation.
    void handleReply(std::string_view message);

signals:
    // found: the port manager named a TCP port for the service.
    void finished(bool found, int port);

private:
    enum class Step { Idle, Connecting, Registering, Asking };

    void onConnected(int error);
    void onData(std::string_view bytes);
    void afterReplies();
    void waitForReply();
    void send(std::string_view message);
    void finish(bool found, int port);
    void closeConversation();

    ReplyWait m_wait;
    QString m_settingsFile;
    QPointer<CClientSocket> m_socket;
    wire::ReceiveBuffer m_received{kMaxReceive};
    QTimer m_replyTimer;
    Step m_step = Step::Idle;
    int m_service = 0;
    bool m_registered = false;
    int m_answerService = -1;
    int m_answerPort = -1;
    int m_replyNumber = 0;
    int m_repliesSinceRequest = 0;
    int m_socketError = 0;
};
