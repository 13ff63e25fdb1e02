#pragma once

#include "wire/receivebuffer.h"

#include <functional>
#include <string_view>

// The console's side of a conversation with the network alert log server, apart from
// any socket: what each received block means, and what is sent back. Its codes are the
// conversation's own, unrelated to the engine's codes of the same numbers.
//
// A block is the complete messages of one receive; text after the last "||" waits for
// the next receive (at most kMaxUnterminated characters of it, then it is dropped up to
// the next "||").
class NalConversation {
public:
    static constexpr size_t kMaxUnterminated = 64 * 1024;
    static constexpr int kMinMajor = 11;
    static constexpr int kServerKind = 5;

    using Send = std::function<void(std::string_view message)>;
    // What the record callback answers of a record: stop, or go on after a record shown
    // (the wait starts afresh) or after one left out (the wait goes on running out).
    enum RecordAnswer : int { Stop = 0, Shown = 1, LeftOut = 2 };
    // Gets the body of each alert record and answers with a RecordAnswer.
    using RecordCallback = std::function<int(std::string_view body)>;

    // What a block did to the wait that runs meanwhile.
    struct BlockOutcome {
        int messages = 0;
        bool signalled = false;      // the wait ends
        bool budgetRestored = false; // a record shown: the wait starts afresh
    };

    explicit NalConversation(Send send);

    BlockOutcome receive(std::string_view bytes);

    void setRecordCallback(RecordCallback callback) { m_recordCallback = std::move(callback); }
    bool registered() const { return m_registered; }
    void setRegistered(bool registered) { m_registered = registered; }
    int endCount() const { return m_endCount; }
    void setEndCount(int count) { m_endCount = count; }
    // A new conversation: nothing received, not registered.
    void reset();

private:
    void handle(std::string_view message, int& recordResult);

    Send m_send;
    RecordCallback m_recordCallback;
    wire::ReceiveBuffer m_received{kMaxUnterminated};
    bool m_registered = false;
    int m_endCount = 0;
};
