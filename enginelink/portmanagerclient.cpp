/*
 * Asks a port manager which TCP port a service uses, through a conversation driven by socket
 * signals and a single-shot reply timer. lookUp connects to the port read from the settings file,
 * onConnected registers with 100, and handleReply stores what each reply of a read says.
 * afterReplies then moves from registering to asking with 170, or ends. Every ending goes through
 * finish, which closes the conversation, saying goodbye with 103 when registered, and emits
 * finished once, with the port or with failure.
 */
#include "enginelink/portmanagerclient.h"

#include "enginelink/clientsocket.h"
#include "platform/profile/profilefile.h"
#include "platform/system/decimal.h"
#include "platform/system/systeminfo.h"
#include "shell/installpaths.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <string>

namespace {

constexpr int kClientMajor = 11;
constexpr int kClientMinor = 0;
constexpr int kClientKind = -1;
// The registration reply's status that means the port manager accepted this client.
constexpr int kAcceptedStatus = 6;

bool isTcpPort(int value)
{
    return value > 0 && value <= 65535;
}

} // namespace

PortManagerClient::PortManagerClient(ReplyWait wait, QObject* parent)
    : QObject(parent), m_wait(wait)
{
    m_replyTimer.setSingleShot(true);
    // No reply within the wait ends the lookup as not found.
    connect(&m_replyTimer, &QTimer::timeout, this, [this] { finish(false, 0); });
}

PortManagerClient::~PortManagerClient()
{
    // Closes any open conversation without emitting finished, since closeConversation never emits.
    abort();
}

quint16 PortManagerClient::portManagerPort(const QString& settingsFile)
{
    // The last "Port" line that names a TCP port wins.
    const QStringList values =
        platform::ProfileFile(settingsFile)
            .readValues(QStringLiteral("Application"), QStringLiteral("Port"));
    for (auto value = values.crbegin(); value != values.crend(); ++value) {
        const int number = platform::leadingInt(*value);
        if (isTcpPort(number))
            return quint16(number);
    }
    // No Port value names a port from 1 to 65535.
    return kDefaultPort;
}

quint16 PortManagerClient::portManagerPort()
{
    return portManagerPort(installPaths().portManagerSettingsFile());
}

void PortManagerClient::lookUp(const QString& host, quint16 managerPort, int service)
{
    // A lookup already under way ends without a finished signal.
    abort();
    // Port 0 means the one in the port manager's settings file: m_settingsFile when set, otherwise
    // the installation's.
    if (managerPort == 0)
        managerPort =
            m_settingsFile.isEmpty() ? portManagerPort() : portManagerPort(m_settingsFile);
    m_service = service;
    // Every answer of the previous conversation is forgotten before the new socket can deliver
    // data.
    m_registered = false;
    m_answerService = -1;
    m_answerPort = -1;
    m_socketError = 0;
    m_received.clear();
    m_step = Step::Connecting;
    auto* socket = new CClientSocket(this);
    m_socket = socket;
    socket->setDataHandler([this](std::string_view bytes) { onData(bytes); });
    connect(socket, &CClientSocket::connectFinished, this, &PortManagerClient::onConnected);
    // A port manager that goes away brings no reply any more.
    connect(socket, &CClientSocket::peerClosed, this, [this] { finish(false, 0); });
    connect(socket, &CClientSocket::sendFailed, this, [this](int error) {
        m_socketError = error;
        finish(false, 0);
    });
    // An empty host means this computer.
    const QString target = host.isEmpty() ? platform::computerName() : host;
    if (!socket->startConnect(target, managerPort)) {
        m_socketError = socket->error();
        // The outcome is always reported after the caller has returned.
        QTimer::singleShot(0, this, [this] { finish(false, 0); });
    }
}

void PortManagerClient::onConnected(int error)
{
    if (error != 0) {
        m_socketError = error;
        finish(false, 0);
        return;
    }
    m_step = Step::Registering;
    // Registration: code 100, the client's version and kind, then this computer's name.
    send(std::to_string(100) + ',' + std::to_string(kClientMajor) + ',' +
         std::to_string(kClientMinor) + ',' + std::to_string(kClientKind) + ',' +
         platform::computerName().toStdString());
    waitForReply();
}

void PortManagerClient::waitForReply()
{
    m_repliesSinceRequest = 0;
    // The whole wait is rounds times period; for example 3 rounds of 1000 ms give 3000 ms.
    m_replyTimer.start(m_wait.rounds * m_wait.periodMs);
}

void PortManagerClient::onData(std::string_view bytes)
{
    m_received.append(bytes);
    // The whole read is handled before the conversation moves on, as a wait that ends
    // when a reply has been handled sees every reply of the read.
    std::string_view message;
    // Messages still buffered after the conversation has ended are not handled.
    while (m_step != Step::Idle && m_received.takeMessage(&message))
        handleReply(message);
    afterReplies();
}

void PortManagerClient::send(std::string_view message)
{
    if (m_socket && m_socket->send(message) < 0)
        m_socketError = m_socket->error();
}

void PortManagerClient::afterReplies()
{
    // A read that held no complete reply leaves the timer running.
    if (m_repliesSinceRequest == 0)
        return;
    switch (m_step) {
    case Step::Registering:
        if (!m_registered) {
            finish(false, 0);
            return;
        }
        m_step = Step::Asking;
        m_answerPort = -1;
        // Asks for the service's port with code 170 and waits again.
        send(std::to_string(170) + ',' + std::to_string(m_service));
        waitForReply();
        break;
    case Step::Asking:
        // The reply must name the service asked for and a port from 1 to 65535.
        if (m_answerService == m_service && isTcpPort(m_answerPort))
            finish(true, m_answerPort);
        else
            finish(false, 0);
        break;
    default:
        break;
    }
}

void PortManagerClient::closeConversation()
{
    m_replyTimer.stop();
    if (m_socket) {
        // Goodbye only to a port manager that registered this client.
        if (m_registered)
            send("103");
        m_socket->closeAndDispose();
        m_socket = nullptr;
    }
    m_registered = false;
    m_step = Step::Idle;
}

void PortManagerClient::abort()
{
    closeConversation();
}

void PortManagerClient::finish(bool found, int port)
{
    // Timer, close and send-failure signals can all arrive; only the first ending is reported.
    if (m_step == Step::Idle)
        return;
    // The conversation is idle before finished is emitted, so a slot may start a new lookUp.
    closeConversation();
    emit finished(found, port);
}

void PortManagerClient::handleReply(std::string_view message)
{
    const wire::Message reply = wire::decode(message);
    m_replyNumber = reply.code;
    wire::FieldReader fields(reply.rest);
    switch (reply.code) {
    case 101: {
        int values[4];
        bool complete = true;
        for (int& v : values) {
            // Four numbers, each of which may end the message; with fewer the reply has no effect.
            const std::optional<int> field = fields.number(wire::FieldReader::LastMayEnd);
            if (!field) {
                complete = false;
                break;
            }
            v = *field;
        }
        if (!complete)
            break; // stays unregistered, no goodbye
        const int major = values[0];
        const int minor = values[1];
        const int status = values[3];
        // Port managers of versions 10.0 and 10.1 are refused, as is any status but 6.
        const bool oldVersion = major == 10 && (minor == 0 || minor == 1);
        m_registered = !oldVersion && status == kAcceptedStatus;
        if (!m_registered)
            send("103");
        break;
    }
    case 102:
        // After 102 the registration is gone, so afterReplies fails while registering and no
        // goodbye is sent at the end.
        m_registered = false;
        break;
    case 171: {
        // For rest "3,5000" the answer is service 3 and port 5000; without a comma the earlier
        // answer stays.
        const size_t comma = reply.rest.find(',');
        if (comma != std::string_view::npos) {
            m_answerService = platform::leadingInt(reply.rest.substr(0, comma));
            m_answerPort = platform::leadingInt(reply.rest.substr(comma + 1));
        }
        break;
    }
    default:
        break; // 174 and anything else: only a sign that the port manager answered
    }
    // Every reply counts, whatever its code, so afterReplies moves on after any answer.
    ++m_repliesSinceRequest;
}
