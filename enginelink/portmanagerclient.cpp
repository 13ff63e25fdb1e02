#include "enginelink/portmanagerclient.h"
#include "platform/system/decimal.h"

#include "shell/installpaths.h"
#include "platform/profile/profilefile.h"
#include "enginelink/phclientsocket.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"
#include "platform/system/systeminfo.h"

#include <QEventLoop>
#include <QTimer>

#include <string>

namespace {

constexpr int kClientMajor = 11;
constexpr int kClientMinor = 0;
constexpr int kClientKind = -1;
constexpr int kAcceptedStatus = 6;

bool isTcpPort(int value)
{
    return value > 0 && value <= 65535;
}

} // namespace

PortManagerClient::PortManagerClient(IdleCallback idle) : m_idle(std::move(idle)) {}

PortManagerClient::PortManagerClient(IdleCallback idle, ReplyWait wait)
    : m_idle(std::move(idle)), m_wait(wait)
{}

PortManagerClient::~PortManagerClient()
{
    sayGoodbyeAndClose();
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
    return kDefaultPort;
}

quint16 PortManagerClient::portManagerPort()
{
    return portManagerPort(installPaths().portManagerSettingsFile());
}

bool PortManagerClient::lookUpPort(const QString& host, quint16 managerPort, int service,
                                   const IdleCallback& idle, int* port)
{
    PortManagerClient client(idle);
    return client.lookUp(host, managerPort, service, port);
}

bool PortManagerClient::lookUp(const QString& host, quint16 managerPort, int service, int* port)
{
    if (!openConversation(host, managerPort))
        return false;
    const bool found = askPort(service, port);
    sayGoodbyeAndClose();
    return found;
}

bool PortManagerClient::send(std::string_view message)
{
    const QByteArray framed = wire::frame(message);
    if (!m_socket || m_socket->send(framed.constData(), int(framed.size())) != framed.size()) {
        m_socketError = m_socket ? m_socket->error() : 0;
        return false;
    }
    return true;
}

bool PortManagerClient::openConversation(const QString& host, quint16 managerPort)
{
    if (managerPort == 0)
        managerPort =
            m_settingsFile.isEmpty() ? portManagerPort() : portManagerPort(m_settingsFile);
    m_registered = false;
    m_closed = false;
    m_socket = std::make_unique<CPHClientSocket>(*this);
    if (!m_socket->create(0, 0, true)) {
        m_socketError = m_socket->error();
        m_socket.reset();
        return false;
    }
    const QString computer = platform::computerName();
    const QString target = host.isEmpty() ? computer : host;
    if (m_socket->connectTo(target, managerPort)) {
        const std::string registration = std::to_string(100) + ',' + std::to_string(kClientMajor) +
                                         ',' + std::to_string(kClientMinor) + ',' +
                                         std::to_string(kClientKind) + ',' + computer.toStdString();
        if (send(registration))
            waitForReply();
    } else {
        m_socketError = m_socket->error();
    }
    if (!m_registered) {
        m_socket.reset();
        return false;
    }
    return true;
}

bool PortManagerClient::askPort(int service, int* port)
{
    if (!send(std::to_string(170) + ',' + std::to_string(service)))
        return false;
    m_answerPort = -1;
    if (!waitForReply())
        return false;
    if (m_answerService != service || !isTcpPort(m_answerPort))
        return false;
    *port = m_answerPort;
    return true;
}

void PortManagerClient::sayGoodbyeAndClose()
{
    if (m_registered && m_socket)
        send("103");
    m_registered = false;
    m_socket.reset();
}

bool PortManagerClient::waitForReply()
{
    m_replySignalled = false;
    m_repliesSignalled = 0;
    m_waiting = true;
    bool ok = false;
    for (int round = 0; round < m_wait.rounds; ++round) {
        if (!m_replySignalled && !m_closed) {
            // Serve the thread's events for one period; a handled reply ends it early.
            QEventLoop loop;
            QTimer period;
            period.setSingleShot(true);
            QObject::connect(&period, &QTimer::timeout, &loop, &QEventLoop::quit);
            period.start(m_wait.periodMs);
            m_loop = &loop;
            loop.exec();
            m_loop = nullptr;
        }
        if (m_replySignalled) {
            ok = true;
            break;
        }
        // A closed connection brings no reply any more.
        if (m_closed || (m_idle && m_idle() == 0))
            break;
    }
    m_waiting = false;
    return ok;
}

void PortManagerClient::signalReply()
{
    if (!m_waiting)
        return;
    m_replySignalled = true;
    ++m_repliesSignalled;
    if (m_loop)
        m_loop->quit();
}

void PortManagerClient::connectionClosed()
{
    m_closed = true;
    if (m_loop)
        m_loop->quit();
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
        if (major == 10 && (minor == 0 || minor == 1)) {
            send("103");
            m_registered = false;
        } else if (status == kAcceptedStatus) {
            m_registered = true;
        } else {
            send("103");
            m_registered = false;
        }
        break;
    }
    case 102:
        m_registered = false;
        break;
    case 171: {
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
    signalReply();
}
