#pragma once

#include "standins/engine/upssimulation.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace gwserver {

class CEngineCore;

// Hands the engine's event changes and threshold crossings to the network alert log
// server the logging settings name: it asks that host's port manager for service 5,
// says hello as an engine and sends each alert as "160,<body>", one at a time, each
// answered 161 (kept) or 162 (refused). Undelivered alerts wait in a bounded queue
// (the oldest go first) and a lost or refused connection is tried again later; nothing
// here ever waits, so the engine's clock goes on.
class CNalFeeder : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 1000;
    static constexpr int kDefaultRetryMs = 30000;
    static constexpr int kAlertLogService = 5;
    static constexpr int kAnswerTimeoutMs = 10000;

    CNalFeeder(CEngineCore& core, std::function<int()> portManagerPort,
               int retryMs = kDefaultRetryMs, QObject* parent = nullptr);
    ~CNalFeeder() override;

    // The alert body of a notice of the simulation (see the alert log server's format).
    QByteArray alertBody(const CUpsSimulation::CNotice& notice) const;
    // Queues the alert of a notice when a server is set, and sends what waits.
    void notice(const CUpsSimulation::CNotice& notice);

    int queued() const { return int(m_queue.size()); }
    int delivered() const { return m_delivered; }

private:
    enum class Step { Idle, PortManager, Hello, Ready, Sending, Waiting };

    QString serverHost() const;
    void connectNow();
    void openSocket(quint16 port);
    void onConnected();
    void onReadyRead();
    void handle(const QByteArray& message);
    void sendNext();
    void write(const QByteArray& message);
    void fail(const QString& why);
    void log(const QString& line) const;

    CEngineCore& m_core;
    std::function<int()> m_portManagerPort;
    int m_retryMs;
    QQueue<QByteArray> m_queue;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_received;
    QString m_host; // of the current connection
    Step m_step = Step::Idle;
    QTimer m_retry;
    QTimer m_answerTimer;
    int m_delivered = 0;
};

} // namespace gwserver
