/*
 * Connects the engine link's message dispatcher to the log viewers. The constructor makes sure the
 * temp folder path ends in a slash and installs a standing 803 handler that ends open transfers.
 * The 381 handler exists only while a retrieval is registered, and it forwards each answer to that
 * one retrieval. The service also builds transfer options from the link's two addresses and the
 * configured waits. Register before sending a request whose 381 is wanted, and unregister with the
 * same pointer afterwards.
 */
#include "logs/logservice.h"

#include "enginelink/engineconnection.h"
#include "enginelink/engineio.h"
#include "logs/logretrieval.h"
#include "shell/sessionstate.h"
#include "wire/fieldreader.h"

namespace {
constexpr int kLogAnswer = 381;
constexpr int kTransferEnd = 803;
} // namespace

CLogService::CLogService(EngineConnection& link, QString tempDirectory, Timing timing)
    : m_link(link), m_tempDirectory(std::move(tempDirectory)), m_timing(timing)
{
    // Callers append file names directly to the folder, so it must end in a slash: "temp" becomes
    // "temp/", while "temp/" stays as it is.
    if (!m_tempDirectory.endsWith(QLatin1Char('/')))
        m_tempDirectory += QLatin1Char('/');
    // The engine ends a transfer with 803: the transfer number, a number and a text.
    m_link.dispatcher().setHandler(kTransferEnd, [this](std::string_view rest) {
        wire::FieldReader reader(rest);
        // A message without a readable transfer number is ignored, and end itself ignores numbers
        // that are not open.
        const auto number = reader.number(wire::FieldReader::LastMayEnd);
        if (number) {
            reader.field(wire::FieldReader::LastMayEnd); // 1 or 0
            const std::string_view text = reader.remainder();
            // The engine's text is capped at 256 characters before it is kept as the transfer's
            // end text.
            m_transfers.end(*number,
                            QString::fromLatin1(text.data(), qsizetype(text.size())).left(256));
        }
        return MessageDispatcher::Continue;
    });
}

CLogService::~CLogService()
{
    m_link.dispatcher().removeHandler(kTransferEnd);
    m_link.dispatcher().removeHandler(kLogAnswer);
}

void CLogService::registerRetrieval(CLogRetrieval* retrieval)
{
    m_current = retrieval;
    m_link.dispatcher().setHandler(kLogAnswer, [this](std::string_view rest) {
        if (m_current)
            m_current->onAnswer(rest);
        return MessageDispatcher::Continue;
    });
}

void CLogService::unregisterRetrieval(CLogRetrieval* retrieval)
{
    // A stale pointer from an earlier retrieval must not remove the handler that serves the
    // current one.
    if (m_current != retrieval)
        return;
    m_current = nullptr;
    m_link.dispatcher().removeHandler(kLogAnswer);
}

bool CLogService::sharedMemory() const
{
    return session().socketMode == 0;
}

CLogTransfer::Options CLogService::transferOptions() const
{
    CLogTransfer::Options options;
    options.bindAddress = m_link.localAddress();
    options.engineAddress = m_link.peerAddress();
    options.connectWaitMs = m_timing.connectWaitMs;
    options.maxBytes = m_timing.maxFileBytes;
    options.send = [](std::string_view message) { return enginelink::sendRequest(message); };
    return options;
}

int CLogService::send(std::string_view message) const
{
    return enginelink::sendRequest(message);
}
