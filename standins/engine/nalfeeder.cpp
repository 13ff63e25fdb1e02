/*
 * Feeds simulation notices to a network alert log server without ever blocking. notice() queues an
 * alert and, when idle, connectNow() asks the port manager for the alert log service's port.
 * handle() then reopens the connection to that port, says hello, and sends queued alerts one at a
 * time through sendNext(), waiting for each answer. Every error, timeout or refusal goes through
 * fail(), which drops the socket and arms the retry timer; the queue survives, so waiting alerts
 * go out on the next connection.
 */
#include "standins/engine/nalfeeder.h"

#include "standins/engine/enginecore.h"

#include <QTcpSocket>

namespace gwserver {

namespace {

constexpr int kMaxReceived = 4096;
constexpr int kMaxText = 1000;
constexpr int kPortManagerAccepted = 6;
constexpr int kAlertServerKind = 5;

enum Picture { Blank, Red, Yellow, Green, Blue, Black };

// A cleared event is always Green, whatever its kind. A set communication-lost event is Black, and
// other set events take their colour from the category; unknown categories give Blank.
int eventPicture(int event, const CEventDef& def, bool set)
{
    if (!set)
        return Green;
    if (event == CUpsSimulation::EvCommLost)
        return Black;
    switch (def.category) {
    case 0:
        return Blue;
    case 1:
        return Red;
    case 2:
        return Yellow;
    default:
        return Blank;
    }
}

// Zones 1 to 3 give Red, Yellow and Green; any other zone gives Blank.
int zonePicture(int zone)
{
    switch (zone) {
    case 1:
        return Red;
    case 2:
        return Yellow;
    case 3:
        return Green;
    default:
        return Blank;
    }
}

// A missing field later reads as an empty QByteArray from value(), and toInt() turns that into 0.
QList<QByteArray> fieldsOf(const QByteArray& message)
{
    return message.split(',');
}

} // namespace

CNalFeeder::CNalFeeder(CEngineCore& core, std::function<int()> portManagerPort, int retryMs,
                       QObject* parent)
    : QObject(parent), m_core(core), m_portManagerPort(std::move(portManagerPort)),
      m_retryMs(retryMs)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &CNalFeeder::connectNow);
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { fail(QStringLiteral("no answer")); });
}

// The socket is a child of this object, but it is deleted here after disconnecting it, so no
// signal reaches a half-destroyed feeder.
CNalFeeder::~CNalFeeder()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

void CNalFeeder::log(const QString& line) const
{
    m_core.log(QStringLiteral("alert log: ") + line);
}

QString CNalFeeder::serverHost() const
{
    const QString host = QString::fromLatin1(m_core.settings().logging.netAlertServer).trimmed();
    // An empty setting or "none" in any case means no server, and notice() then queues nothing.
    if (host.isEmpty() || host.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return {};
    return host;
}

QByteArray CNalFeeder::alertBody(const CUpsSimulation::CNotice& notice) const
{
    const QDateTime now = m_core.now();
    const CUpsSimulation& sim = m_core.simulation();
    int picture;
    QByteArray value = "0";
    QByteArray text;
    if (notice.kind == CUpsSimulation::CNotice::ThresholdCrossing) {
        picture = zonePicture(notice.state);
        // A crossing sends the value with two decimals; an event keeps the value "0".
        value = QByteArray::number(sim.number(notice.index), 'f', 2);
        text = CUpsSimulation::definitions().value(notice.index).name + ' ' +
               sim.displayValue(notice.index);
    } else {
        const CEventDef& def = sim.event(notice.index);
        picture = eventPicture(notice.index, def, notice.state != 0);
        text = notice.state ? def.setMessage : def.clearedMessage;
    }
    // The server takes no request beyond 4 KiB; no event text comes near this.
    text = text.left(kMaxText).replace(',', ' ').replace('|', ' ');
    // The timestamp expands to six comma-separated fields, followed by the computer name, the
    // notice index, the value, the picture and the text.
    return now.toString(QStringLiteral("yyyy,MM,dd,hh,mm,ss")).toLatin1() + ',' +
           m_core.computerName() + ',' + QByteArray::number(notice.index) + ',' + value + ',' +
           QByteArray::number(picture) + ',' + text;
}

void CNalFeeder::notice(const CUpsSimulation::CNotice& notice)
{
    if (serverHost().isEmpty())
        return;
    // When the queue is full the oldest alert is dropped, so the newest ones are kept.
    if (m_queue.size() >= kMaxQueued)
        m_queue.dequeue();
    m_queue.enqueue("160," + alertBody(notice));
    // In any other step (connecting, hello, awaiting an answer, or idle with a retry pending) the
    // alert just waits in the queue.
    if (m_step == Step::Ready)
        sendNext();
    else if (m_step == Step::Idle && !m_retry.isActive())
        connectNow();
}

void CNalFeeder::connectNow()
{
    m_host = serverHost();
    // The host is read again, so a retry connects to whatever server is named now. With an empty
    // queue the feeder stays idle until the next notice.
    if (m_host.isEmpty() || m_queue.isEmpty())
        return;
    m_step = Step::PortManager;
    openSocket(quint16(m_portManagerPort()));
}

void CNalFeeder::openSocket(quint16 port)
{
    m_received.clear();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &CNalFeeder::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &CNalFeeder::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this] { fail(m_socket ? m_socket->errorString() : QStringLiteral("closed")); });
    // Covers the connection attempt itself; onConnected restarts it for the first answer.
    m_answerTimer.start(kAnswerTimeoutMs);
    m_socket->connectToHost(m_host, port);
}

void CNalFeeder::onConnected()
{
    m_answerTimer.start(kAnswerTimeoutMs);
    write("100,11,0,1," + m_core.computerName());
}

void CNalFeeder::write(const QByteArray& message)
{
    if (m_socket)
        m_socket->write(message + "||");
}

void CNalFeeder::onReadyRead()
{
    if (!m_socket)
        return;
    m_received += m_socket->readAll();
    qsizetype end;
    // m_socket is checked again on every pass because handle() may call fail(), which nulls it.
    // After code 171, openSocket clears m_received, so bytes left from the port manager are
    // dropped.
    while (m_socket && (end = m_received.indexOf("||")) >= 0) {
        const QByteArray message = m_received.left(end);
        m_received.remove(0, end + 2);
        handle(message);
    }
    // Only a partial message longer than the limit trips this. If handle() already failed, fail()
    // returns early because the step is Idle.
    if (m_received.size() > kMaxReceived)
        fail(QStringLiteral("answer too long"));
}

void CNalFeeder::handle(const QByteArray& message)
{
    const QList<QByteArray> f = fieldsOf(message);
    const int code = f.value(0).toInt();
    switch (m_step) {
    case Step::PortManager:
        if (code == 101) {
            // A 101 whose fifth field is not kPortManagerAccepted is refused.
            if (f.value(4).toInt() != kPortManagerAccepted) {
                fail(QStringLiteral("port manager refused"));
                return;
            }
            write("170," + QByteArray::number(kAlertLogService));
        } else if (code == 171) {
            const int port = f.value(2).toInt();
            if (f.value(1).toInt() != kAlertLogService || port <= 0 || port > 65535) {
                fail(QStringLiteral("no alert log server on %1").arg(m_host));
                return;
            }
            write("103");
            // The old socket is detached before the new one replaces m_socket, so its late signals
            // cannot reach fail() or handle().
            m_socket->disconnect(this);
            m_socket->disconnectFromHost();
            m_socket->deleteLater();
            m_step = Step::Hello;
            openSocket(quint16(port));
        } else if (code == 102) {
            fail(QStringLiteral("port manager refused"));
        }
        break;
    case Step::Hello:
        // A 101 that lacks these values, and a 102, both count as refusals. Any other code is
        // ignored while waiting.
        if (code == 101 && f.value(1).toInt() >= 11 && f.value(4).toInt() == kAlertServerKind) {
            log(QStringLiteral("connected to %1").arg(m_host));
            m_answerTimer.stop();
            m_step = Step::Ready;
            sendNext();
        } else if (code == 101 || code == 102) {
            fail(QStringLiteral("refused by %1").arg(m_host));
        }
        break;
    case Step::Waiting:
        // Either answer removes the head, which is the alert sendNext() wrote. A refused alert is
        // logged and not sent again.
        if (code == 161 || code == 162) {
            if (code == 162)
                log(QStringLiteral("server refused %1").arg(QString::fromLatin1(m_queue.head())));
            else
                ++m_delivered;
            m_queue.dequeue();
            m_answerTimer.stop();
            m_step = Step::Ready;
            sendNext();
        }
        break;
    default:
        break;
    }
}

void CNalFeeder::sendNext()
{
    if (m_step != Step::Ready || !m_socket)
        return;
    // A new server named meanwhile: connect to that one.
    if (serverHost() != m_host) {
        fail(QStringLiteral("the server changed"));
        return;
    }
    if (m_queue.isEmpty())
        return;
    m_step = Step::Waiting;
    m_answerTimer.start(kAnswerTimeoutMs);
    // The alert stays at the head of the queue until it is answered, so one lost with the
    // connection is sent again after reconnecting.
    write(m_queue.head());
}

void CNalFeeder::fail(const QString& why)
{
    // Makes repeated failures harmless: only the first logs and restarts the retry timer.
    if (m_step == Step::Idle)
        return;
    log(QStringLiteral("%1; %2 alerts wait, trying again in %3 s")
            .arg(why)
            .arg(m_queue.size())
            .arg(m_retryMs / 1000.0));
    m_step = Step::Idle;
    m_answerTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Each failure waits the full retry interval before connectNow() runs again.
    m_retry.start(m_retryMs);
}

} // namespace gwserver
