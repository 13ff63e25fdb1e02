#pragma once

#include "wire/wiremessage.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace wire {

// What a message handler tells the cutter: go on with the next message of the batch,
// or leave the remaining messages in the buffer for the next receive.
enum class Flow { Continue, Stop };

// Received characters that do not yet end in "||", cut into messages in arrival order.
//
// Each message is removed from the buffer before its handler runs, and the text a
// handler sees stays valid until that handler returns even when the handler runs a
// nested loop that receives and cuts more data: storage never moves under a running
// cut (a growing buffer moves to new storage and the old one is kept until the
// outermost cut returns).
//
// The buffer holds at most `limit` characters without a terminator. A peer that sends
// more loses that unterminated text, and everything up to its next "||" is dropped as
// well, so the cutter picks up again at the next whole message; the connection stays.
class ReceiveBuffer {
public:
    static constexpr size_t kDefaultLimit = size_t(1) << 20;

    explicit ReceiveBuffer(size_t limit = kDefaultLimit);
    ~ReceiveBuffer();
    ReceiveBuffer(const ReceiveBuffer&) = delete;
    ReceiveBuffer& operator=(const ReceiveBuffer&) = delete;

    void append(const char* data, size_t length);
    void append(std::string_view text) { append(text.data(), text.size()); }
    // The whole content becomes text; what was waiting is dropped.
    void replace(std::string_view text);
    void clear() { replace({}); }

    // Removes and yields the next non-empty message (without its terminator); false
    // when no whole message is waiting. The view lives as long as described above.
    bool takeMessage(std::string_view* message);

    // Calls handler(code, rest) for each whole message until the buffer holds none or
    // a handler returns Flow::Stop.
    template <class Handler> Flow cut(Handler&& handler)
    {
        const CutScope scope(*this);
        std::string_view text;
        while (takeMessage(&text)) {
            const Message message = decode(text);
            if (handler(message.code, message.rest) == Flow::Stop)
                return Flow::Stop;
        }
        return Flow::Continue;
    }

    // Characters held (an incomplete message, or messages left by a stopped batch).
    size_t size() const { return m_end - m_begin; }
    std::string_view pending() const { return {m_data.get() + m_begin, m_end - m_begin}; }
    size_t limit() const { return m_limit; }
    // How often unterminated text beyond the limit was dropped.
    size_t overflowCount() const { return m_overflows; }

private:
    class CutScope {
    public:
        explicit CutScope(ReceiveBuffer& b) : m_buffer(b) { ++m_buffer.m_depth; }
        ~CutScope() { m_buffer.leaveCut(); }
        CutScope(const CutScope&) = delete;
        CutScope& operator=(const CutScope&) = delete;

    private:
        ReceiveBuffer& m_buffer;
    };

    void leaveCut();
    void reserveFor(size_t length);
    void dropUnterminated();

    std::unique_ptr<char[]> m_data;
    size_t m_capacity = 0;
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_scanFrom = 0; // no terminator starts before this position
    size_t m_limit;
    size_t m_overflows = 0;
    bool m_skipping = false; // dropping the tail of an oversized message
    int m_depth = 0;
    std::vector<std::unique_ptr<char[]>> m_retired;
};

} // namespace wire
