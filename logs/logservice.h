#pragma once

#include "logs/logtransfer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string_view>

class CLogRetrieval;
class EngineConnection;

// What the log viewers share for the life of the engine link: the engine's answers to
// the log requests (381 reaches the retrieval that waits for one; 803 ends a transfer),
// the transfer numbers and open transfers, the temp folder and the waits.
class CLogService : public QObject {
    Q_OBJECT
public:
    // Waits that tests shorten; the product keeps the defaults.
    struct Timing {
        int answerWaitMs = 120000;
        int connectWaitMs = 20000;
        qint64 maxFileBytes = qint64(256) << 20;
    };

    CLogService(EngineConnection& link, QString tempDirectory, Timing timing);
    CLogService(EngineConnection& link, QString tempDirectory)
        : CLogService(link, std::move(tempDirectory), Timing())
    {}
    ~CLogService() override;

    // Only one retrieval is reached by 381 at a time.
    void registerRetrieval(CLogRetrieval* retrieval);
    void unregisterRetrieval(CLogRetrieval* retrieval);
    CLogRetrieval* currentRetrieval() const { return m_current; }

    const Timing& timing() const { return m_timing; }
    void setTiming(const Timing& timing) { m_timing = timing; }
    // "<console>/temp/"; files are named after the engine's files.
    const QString& tempDirectory() const { return m_tempDirectory; }
    LogTransferList& transfers() { return m_transfers; }

    // The transport of the link: shared memory with the local engine, else sockets.
    bool sharedMemory() const;
    CLogTransfer::Options transferOptions() const;
    int send(std::string_view message) const;

private:
    EngineConnection& m_link;
    QString m_tempDirectory;
    Timing m_timing;
    LogTransferList m_transfers;
    CLogRetrieval* m_current = nullptr;
};
