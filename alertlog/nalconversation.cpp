/*
 * Splits each receive into complete "||"-terminated messages, handles them one by one and reports
 * to the caller how many came, whether the wait should end and whether it should start afresh.
 * Replies go out through the Send function, so the class works without a socket.
 */
#include "alertlog/nalconversation.h"

#include "platform/system/decimal.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

NalConversation::NalConversation(Send send) : m_send(std::move(send)) {}

void NalConversation::reset()
{
    m_received.clear();
    m_registered = false;
    m_endCount = 0;
}

NalConversation::BlockOutcome NalConversation::receive(std::string_view bytes)
{
    BlockOutcome outcome;
    m_received.append(bytes);
    // recordResult is not reset between messages, so a message that is not a record repeats the
    // last record's answer; in a block without records it stays Stop, and a hello reply or an end
    // count ends the wait.
    int recordResult = Stop;
    std::string_view message;
    while (m_received.takeMessage(&message)) {
        ++outcome.messages;
        handle(message, recordResult);
        if (recordResult == Shown)
            outcome.budgetRestored = true;
        else if (recordResult == Stop)
            outcome.signalled = true;
    }
    // "155" goes out once per block, only when the last answer was not Stop.
    if (outcome.messages > 0 && recordResult != Stop)
        m_send("155");
    return outcome;
}

void NalConversation::handle(std::string_view message, int& recordResult)
{
    const wire::Message m = wire::decode(message);
    switch (m.code) {
    case 101: {
        // A 101 reply carries the major version, a field that is skipped, then the server kind:
        // "12,x,5" registers, a major below kMinMajor or another kind answers 103, and a malformed
        // reply is ignored.
        wire::FieldReader fields(m.rest);
        const std::optional<int> major = fields.number(wire::FieldReader::LastMayEnd);
        if (!major || !fields.field(wire::FieldReader::LastMayEnd))
            return;
        if (*major < kMinMajor) {
            m_send("103");
            return;
        }
        if (!fields.field(wire::FieldReader::LastMayEnd))
            return;
        const std::optional<int> kind = fields.number(wire::FieldReader::LastMayEnd);
        if (!kind)
            return;
        if (*kind == kServerKind) {
            m_registered = true;
        } else {
            m_send("103");
        }
        return;
    }
    case 102:
        m_registered = false;
        return;
    case 151:
        if (m_recordCallback)
            recordResult = m_recordCallback(m.rest);
        return;
    case 154:
        m_endCount = platform::leadingInt(m.rest);
        return;
    default:
        return;
    }
}
