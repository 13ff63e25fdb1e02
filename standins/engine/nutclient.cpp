/*
 * Talks to a UPS server over its line-based text protocol, optionally upgraded to TLS, and turns
 * the answers into variable readings and command results. connectToServer opens the socket.
 * onConnected either sends STARTTLS or calls begin, which logs in, lists commands and writable
 * variables, and starts the periodic full reading (poll) and the quicker partial one (watch).
 * Every request goes through send into the FIFO m_waiting; onReadable cuts incoming bytes into
 * lines, and handleLine hands each line to the request at the front, collecting list rows until
 * END. Socket or protocol trouble goes to fail, which drops the connection, tells waiting one-line
 * requests and schedules a reconnect with a doubling delay.
 */
#include "standins/engine/nutclient.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCipher>
#include <QSslConfiguration>

#include <memory>

namespace gwserver {

namespace {

// Cap on the rows a single list answer may bring before handleLine drops the connection.
constexpr qsizetype kMaxRows = 10000;
// Bytes taken from the socket per read; the line cutter applies its own line limit.
constexpr qint64 kReadChunk = 65536;

} // namespace

std::optional<CNutAddress> CNutAddress::parse(const QString& text)
{
    // The form is ups@host with an optional :port. The host is a name of letters, digits, "_", "."
    // and "-", or an address in brackets, which may hold ":" and needs the brackets to keep the
    // port apart.
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z0-9_.-]{1,64})@([A-Za-z0-9_.-]{1,253}|\\[[0-9A-Fa-f:.]+\\])"
                       "(?::(\\d{1,5}))?$"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    CNutAddress address;
    address.ups = match.captured(1).toLatin1();
    address.host = match.captured(2);
    // The brackets are only for parsing: "ups@[::1]:3500" gives host "::1" and port 3500.
    if (address.host.startsWith(QLatin1Char('[')))
        address.host = address.host.mid(1, address.host.size() - 2);
    // Without a port, the default of CNutAddress stays. Five digits can still exceed 65535, hence
    // the range check, and 0 is refused too.
    if (match.hasCaptured(3)) {
        const uint port = match.captured(3).toUInt();
        if (port == 0 || port > 65535)
            return std::nullopt;
        address.port = quint16(port);
    }
    return address;
}

QString CNutAddress::text() const
{
    // Used as the label in every log line, always with the port.
    return QStringLiteral("%1@%2:%3").arg(QString::fromLatin1(ups), host).arg(port);
}

std::optional<CNutClient::Tls> CNutClient::tlsFrom(const QString& word)
{
    // Case and surrounding blanks are ignored, so " Required " gives Tls::Required; any other word
    // gives nothing.
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("required"))
        return Tls::Required;
    if (w == QLatin1String("preferred"))
        return Tls::Preferred;
    if (w == QLatin1String("off"))
        return Tls::Off;
    return std::nullopt;
}

CNutClient::CNutClient(Options options, std::function<void(const QString&)> log)
    : m_options(std::move(options)), m_log(std::move(log))
{
    // The reconnect delay starts at the minimum; fail doubles it and a good reading sets it back.
    m_retryMs = m_options.retryMinMs;
    // Every timer is single-shot and re-armed where needed, so poll and watch pick a fresh random
    // interval each round.
    m_pollTimer.setSingleShot(true);
    m_watchTimer.setSingleShot(true);
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(m_options.replyTimeoutMs);
    m_retryTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &CNutClient::poll);
    connect(&m_watchTimer, &QTimer::timeout, this, &CNutClient::watch);
    // The reply timer is restarted on each line, so it limits the silence between lines, not the
    // length of a whole answer.
    connect(&m_replyTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("no answer within %1 ms").arg(m_options.replyTimeoutMs));
    });
    connect(&m_retryTimer, &QTimer::timeout, this, &CNutClient::connectToServer);
    connect(&m_socket, &QSslSocket::connected, this, &CNutClient::onConnected);
    connect(&m_socket, &QSslSocket::readyRead, this, &CNutClient::onReadable);
    connect(&m_socket, &QSslSocket::encrypted, this, &CNutClient::onEncrypted);
    // Problems are kept for the log and the failure text. With Preferred they are ignored and the
    // handshake goes on; otherwise the handshake fails and errorOccurred reports them.
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts << error.errorString();
        m_certificateProblems = texts.join(QStringLiteral("; "));
        if (m_options.tls == Tls::Preferred)
            m_socket.ignoreSslErrors();
    });
    // Any socket error ends in fail and a reconnect; a handshake failure is worded by whether
    // certificate problems were seen.
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this] {
        if (m_socket.error() != QAbstractSocket::SslHandshakeFailedError)
            fail(m_socket.errorString());
        else if (m_certificateProblems.isEmpty())
            fail(QStringLiteral("the TLS handshake failed: %1").arg(m_socket.errorString()));
        else
            fail(QStringLiteral("TLS is required and the server's certificate does not verify: %1")
                     .arg(m_certificateProblems));
    });

    // Without TLS the socket's default configuration is left alone.
    if (m_options.tls == Tls::Off)
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Peer verification stays on even for Preferred, so the sslErrors handler sees every
    // certificate problem and onEncrypted can say whether the certificate verified.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_options.caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(m_options.caFile);
        if (authorities.isEmpty())
            m_log(QStringLiteral("UPS server %1: no certificate in the CA file \"%2\"; "
                                 "no server's certificate will verify")
                      .arg(m_options.address.text(), m_options.caFile));
        // A CA file replaces the default authorities. An empty list from a bad file makes every
        // server certificate fail to verify, which is why that case is logged.
        tls.setCaCertificates(authorities);
    }
    m_socket.setSslConfiguration(tls);
}

CNutClient::~CNutClient()
{
    // LOGOUT is sent only when connected, with at most 200 ms to leave.
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.write("LOGOUT\n");
        m_socket.waitForBytesWritten(200);
    }
    // Signals are cut before abort so the abort cannot reach fail and start timers on an object
    // being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

void CNutClient::start()
{
    connectToServer();
}

void CNutClient::connectToServer()
{
    // State of the earlier connection is cleared before dialing. An empty m_names keeps the first
    // reading from listing abilities again, since begin lists them anyway.
    m_names.clear();
    m_last.clear();
    // abort drops any earlier connection, and the cutter is emptied so no partial line from it
    // joins the new one.
    m_socket.abort();
    m_cutter.clear();
    // Until begin sets m_ready, send refuses requests with "not connected".
    m_ready = false;
    m_certificateProblems.clear();
    m_socket.connectToHost(m_options.address.host, m_options.address.port);
}

void CNutClient::onConnected()
{
    m_log(QStringLiteral("UPS server %1: connected").arg(m_options.address.text()));
    // With TLS off, the session starts at once in plain text.
    if (m_options.tls == Tls::Off)
        return begin();
    if (!QSslSocket::supportsSsl()) {
        if (m_options.tls == Tls::Required)
            return fail(QStringLiteral("TLS is required and this system offers no TLS library"));
        m_log(QStringLiteral("UPS server %1: no TLS library; the connection is not encrypted")
                  .arg(m_options.address.text()));
        return begin();
    }
    // Nothing else may be sent before the answer: after "OK STARTTLS" the next bytes on the
    // connection are the handshake's.
    enqueue({"STARTTLS", {}, [this](const QByteArray& answer, const Rows&) {
                 onStartTlsAnswer(answer);
             }});
}

void CNutClient::onStartTlsAnswer(const QByteArray& answer)
{
    // fail passes "connection lost" to waiting one-line requests. The state check returns before
    // that text is taken for a refusal of STARTTLS.
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return; // the connection was lost while waiting
    if (answer.trimmed() == "OK STARTTLS") {
        // Bytes buffered as text are dropped before the handshake takes over the connection.
        m_cutter.clear();
        m_socket.startClientEncryption();
        return;
    }
    const QString said = QString::fromLatin1(answer.trimmed().left(80));
    // Under Preferred, a refusal of STARTTLS continues unencrypted; under Required it ends in fail
    // and a retry.
    if (m_options.tls == Tls::Required)
        return fail(QStringLiteral("TLS is required and the server offers none (it answers "
                                   "\"%1\" to STARTTLS)")
                        .arg(said));
    m_log(QStringLiteral("UPS server %1: no TLS offered (\"%2\"); the connection is not "
                         "encrypted")
              .arg(m_options.address.text(), said));
    begin();
}

void CNutClient::onEncrypted()
{
    m_log(
        QStringLiteral("UPS server %1: TLS (%2), %3")
            .arg(m_options.address.text(), m_socket.sessionCipher().protocolString(),
                 m_certificateProblems.isEmpty()
                     ? QStringLiteral("certificate verified")
                     : QStringLiteral("certificate NOT verified: %1").arg(m_certificateProblems)));
    // Requests start only after the handshake, so with TLS nothing, not even the credentials, goes
    // out in plain text.
    begin();
}

// The connection is ready for requests: credentials, what the UPS offers, and the readings.
void CNutClient::begin()
{
    // m_ready is set first, since each send below refuses otherwise.
    m_ready = true;
    if (!m_options.user.isEmpty()) {
        // Login answers are logged only when not OK. A refused login does not stop the later
        // requests, whose own answers will show it.
        const auto refused = [this](const QByteArray& what) {
            return [this, what](const QByteArray& answer, const Rows&) {
                if (!answer.startsWith("OK"))
                    logAnswer(what, answer);
            };
        };
        // Answers come back in the order sent, so the queue alone pairs USERNAME, PASSWORD and the
        // lists below with their callbacks.
        send({"USERNAME " + nut::quoted(m_options.user), {}, refused("USERNAME")});
        send({"PASSWORD " + nut::quoted(m_options.password), {}, refused("PASSWORD")});
    }
    listAbilities();
    poll();
    watch();
}

void CNutClient::listAbilities()
{
    // Rows read "CMD <ups> <name>", so word 2 is the name, and value() gives an empty word for a
    // short row. The set is cleared first, so an error leaves it empty rather than stale.
    send({"LIST CMD " + upsWord(), "CMD", [this](const QByteArray& error, const Rows& rows) {
              m_commands.clear();
              for (const auto& row : rows)
                  m_commands.insert(row.value(2));
              if (!error.isEmpty())
                  logAnswer("LIST CMD", error);
          }});
    // Same for the variables the server allows to be set.
    send({"LIST RW " + upsWord(), "RW", [this](const QByteArray& error, const Rows& rows) {
              m_writable.clear();
              for (const auto& row : rows)
                  m_writable.insert(row.value(2));
              if (!error.isEmpty())
                  logAnswer("LIST RW", error);
          }});
}

void CNutClient::poll()
{
    if (!m_ready)
        return;
    // A quarter of the period either way, so the readings never lock onto the phase of
    // the driver's own updates (which would make every change wait a whole period).
    const int spread = m_options.pollMs / 4;
    // For example, pollMs 10000 gives spread 2500 and a delay of 7500 to 12500 ms. The timer is
    // re-armed before the m_reading check, so polling continues while a reading is outstanding.
    m_pollTimer.start(m_options.pollMs - spread +
                      int(QRandomGenerator::global()->bounded(2 * spread + 1)));
    // A reading still waiting is not doubled; its answer will come, or fail will clear m_reading.
    if (m_reading)
        return;
    m_reading = true;
    send({"LIST VAR " + upsWord(), "VAR", [this](const QByteArray& error, const Rows& rows) {
              m_reading = false;
              // An ERR answer marks the UPS out of reach but keeps the connection, and the next
              // poll tries again.
              if (!error.isEmpty()) {
                  unreachable(QStringLiteral("the server answers %1 for %2")
                                  .arg(QString::fromLatin1(error),
                                       QString::fromLatin1(m_options.address.ups)));
                  return;
              }
              Variables variables;
              // Rows are "VAR <ups> <name> <value>"; rows of another size are skipped.
              for (const auto& row : rows)
                  if (row.size() == 4)
                      variables.insert(row[2], row[3]);
              m_last = variables;
              // A driver that came up (or changed) may offer other commands now.
              if (const QList<QByteArray> names = variables.keys(); names != m_names) {
                  // m_names is empty only for the first reading after a connect, when begin has
                  // just listed the abilities.
                  if (!m_names.isEmpty())
                      listAbilities();
                  m_names = names;
              }
              // Logged only on recovery: the first reading after being out of reach, or after an
              // ERR.
              if (!m_reachable || !m_lastReason.isEmpty())
                  m_log(QStringLiteral("UPS server %1: reading %2 variables")
                            .arg(m_options.address.text())
                            .arg(variables.size()));
              m_reachable = true;
              m_lastReason.clear();
              // A good reading resets the reconnect delay to its minimum.
              m_retryMs = m_options.retryMinMs;
              if (m_onReadings)
                  m_onReadings(variables);
          }});
}

// Asks for the watched variables the UPS has, all at once; their answers arrive in order, the
// last one completes the round. A round still unanswered is never doubled.
void CNutClient::watch()
{
    // watch runs only when it is quicker than poll: a watchMs of zero, or of pollMs or more, turns
    // it off.
    if (!m_ready || m_options.watchMs <= 0 || m_options.watchMs >= m_options.pollMs)
        return;
    // Never longer than the period, but not a fixed one either: a fixed period keeps one
    // phase to the driver's updates, which makes every change of a site wait the same.
    const int spread = m_options.watchMs / 4;
    // For example, watchMs 2000 gives spread 500 and a delay of 1500 to 2000 ms.
    m_watchTimer.start(m_options.watchMs - int(QRandomGenerator::global()->bounded(spread + 1)));
    // The timer is re-armed first so watching resumes on its own. A round is skipped while the UPS
    // is out of reach, while a round is out, or while a full reading is pending, since that
    // reading brings the same values.
    if (!m_reachable || m_watching || m_reading)
        return;
    QList<QByteArray> names;
    // Only watched names that the last full reading had are asked for.
    for (const QByteArray& name : m_options.watched)
        if (m_last.contains(name))
            names << name;
    if (names.isEmpty())
        return;
    m_watching = true;
    // The round and the trouble flag are shared by all callbacks of the round. Each callback fills
    // in its value, and the one for the last name decides what follows.
    auto round = std::make_shared<Variables>();
    auto trouble = std::make_shared<bool>(false);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = names[i];
        const bool last = i == names.size() - 1;
        send({"GET VAR " + upsWord() + ' ' + nut::quoted(name),
              {},
              [this, name, last, round, trouble](const QByteArray& answer, const Rows&) {
                  const auto words = nut::splitLine(answer);
                  // A valid answer is "VAR <ups> <name> <value>" for this name; ERR
                  // VAR-NOT-SUPPORTED just leaves the name out.
                  if (words && words->size() == 4 && (*words)[0] == "VAR" && (*words)[2] == name)
                      round->insert(name, (*words)[3]);
                  else if (!answer.startsWith("ERR VAR-NOT-SUPPORTED"))
                      *trouble = true; // stale data, a lost driver, a lost connection
                  if (!last)
                      return;
                  m_watching = false;
                  // fail calls these one-line callbacks with "connection lost"; after that, no
                  // poll or update is made.
                  if (!m_ready)
                      return;
                  // On trouble, the round's values are thrown away and a full reading is asked for
                  // instead.
                  if (*trouble)
                      poll(); // the whole reading tells what is wrong
                  else
                      takeWatched(*round);
              }});
    }
}

void CNutClient::takeWatched(const Variables& round)
{
    bool changed = false;
    for (auto it = round.cbegin(); it != round.cend(); ++it) {
        // operator[] would add a name missing from m_last.
        QByteArray& known = m_last[it.key()];
        // The comparison stops mattering once one change is found, but every value is still
        // assigned.
        changed = changed || known != it.value();
        known = it.value();
    }
    // Listeners get the whole merged set, and only when some value differs.
    if (changed && m_onReadings)
        m_onReadings(m_last);
}

void CNutClient::send(Request request)
{
    // When not ready, the callback runs at once with "not connected", before send returns.
    if (!m_ready) {
        request.done("not connected", {});
        return;
    }
    enqueue(std::move(request));
}

void CNutClient::enqueue(Request request)
{
    // The line is written at once; the request then waits in m_waiting for its answer, which the
    // server gives in order.
    m_socket.write(request.line + '\n');
    m_waiting.append(std::move(request));
    // Started only when idle, so a new request does not extend the wait for an older one.
    if (!m_replyTimer.isActive())
        m_replyTimer.start();
}

void CNutClient::onReadable()
{
    // Reads in chunks until drained; the state check stops the loop once a line has led to fail.
    while (m_socket.bytesAvailable() > 0 && m_socket.state() == QAbstractSocket::ConnectedState) {
        // append refuses when a line grows past its limit, which ends the connection.
        if (!m_cutter.append(m_socket.read(kReadChunk))) {
            fail(QStringLiteral("a line longer than 8192 bytes"));
            return;
        }
        while (const auto line = m_cutter.take()) {
            handleLine(*line);
            // handleLine may have called fail and aborted the socket; any remaining lines belong
            // to the dead connection.
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return;
        }
    }
}

void CNutClient::handleLine(const QByteArray& line)
{
    const auto words = nut::splitLine(line);
    // A line with no request waiting, or one that splits into nothing, means the two sides are out
    // of step, so the connection is dropped.
    if (m_waiting.isEmpty() || !words || words->isEmpty()) {
        fail(QStringLiteral("an answer that fits no request: \"%1\"")
                 .arg(QString::fromLatin1(line.left(80))));
        return;
    }
    Request& front = m_waiting.front();
    // ERR ends any request, one-line or list, and its line is passed on as the error.
    const bool error = words->front() == "ERR";
    bool complete = true;
    if (front.list.isEmpty() || error) {
        // a one-line answer, or a list the server refused
    } else if (!front.begun) {
        front.begun = words->size() >= 3 && (*words)[0] == "BEGIN" && (*words)[1] == "LIST" &&
                      (*words)[2] == front.list;
        if (!front.begun) {
            fail(QStringLiteral("\"%1\" answered with \"%2\"")
                     .arg(QString::fromLatin1(front.line), QString::fromLatin1(line.left(80))));
            return;
        }
        complete = false;
    } else if ((*words)[0] == "END") {
        // the list is complete
    } else if ((*words)[0] != front.list || front.rows.size() >= kMaxRows) {
        fail(QStringLiteral("a list that does not end"));
        return;
    } else {
        front.rows.append(*words);
        complete = false;
    }
    // Any line, a row included, restarts the reply timer.
    m_replyTimer.start();
    if (!complete)
        return;
    Request done = m_waiting.takeFirst();
    if (m_waiting.isEmpty())
        m_replyTimer.stop();
    // A one-line answer or an error gives the line and no rows. A complete list gives an empty
    // text and its rows, so list callbacks read an empty first argument as success.
    done.done(error || done.list.isEmpty() ? line : QByteArray(), done.rows);
}

void CNutClient::instantCommand(const QByteArray& name, Answer answered)
{
    send({"INSTCMD " + upsWord() + ' ' + nut::quoted(name),
          {},
          [this, name, answered](const QByteArray& answer, const Rows&) {
              // Every INSTCMD answer is logged, success or not, before the caller's callback runs.
              logAnswer("INSTCMD " + name, answer);
              if (answered)
                  answered(answer);
          }});
}

void CNutClient::setVariable(const QByteArray& name, const QByteArray& value, Answer answered)
{
    send({"SET VAR " + upsWord() + ' ' + nut::quoted(name) + ' ' + nut::quoted(value),
          {},
          [this, name, answered](const QByteArray& answer, const Rows&) {
              logAnswer("SET VAR " + name, answer);
              if (answered)
                  answered(answer);
              // After an accepted SET, the value is read back and logged, so the log shows what
              // the server then reports.
              if (answer.startsWith("OK"))
                  send({"GET VAR " + upsWord() + ' ' + nut::quoted(name),
                        {},
                        [this, name](const QByteArray& read, const Rows&) {
                            logAnswer("GET VAR " + name, read);
                        }});
          }});
}

void CNutClient::logAnswer(const QByteArray& what, const QByteArray& answer)
{
    // Answers are cut to 120 bytes in the log.
    m_log(QStringLiteral("UPS server %1: %2: %3")
              .arg(m_options.address.text(), QString::fromLatin1(what),
                   QString::fromLatin1(answer.left(120))));
}

void CNutClient::fail(const QString& reason)
{
    // Every timer stops first, so no poll, watch or reply timeout runs against the aborted socket.
    m_pollTimer.stop();
    m_watchTimer.stop();
    m_replyTimer.stop();
    m_ready = false;
    m_socket.abort();
    m_cutter.clear();
    // List requests are dropped without being called, so the flags their callbacks would clear are
    // cleared here.
    m_reading = false;
    m_watching = false;
    const QList<Request> lost = std::exchange(m_waiting, {});
    for (const Request& request : lost)
        if (request.list.isEmpty()) // a command or a value: its sender learns it is lost
            request.done("connection lost", {});
    unreachable(reason);
    // For example, retryMinMs 1000 and retryMaxMs 30000 give retries after 1000, 2000, 4000 ms and
    // so on up to 30000 ms, until a good reading resets the delay.
    m_retryTimer.start(m_retryMs);
    m_retryMs = qMin(m_retryMs * 2, m_options.retryMaxMs);
}

void CNutClient::unreachable(const QString& reason)
{
    m_reachable = false;
    // The same reason is logged once however often it repeats; the callback gets every one.
    if (reason != m_lastReason)
        m_log(QStringLiteral("UPS server %1: out of reach: %2")
                  .arg(m_options.address.text(), reason));
    m_lastReason = reason;
    if (m_onUnreachable)
        m_onUnreachable(reason);
}

} // namespace gwserver
