/*
 * Accumulates received bytes and cuts them into messages ended by "||". Live text occupies
 * [m_begin, m_end) of one array, and m_scanFrom records where the terminator search resumes so
 * that bytes already searched are not scanned again. Messages longer than m_limit are counted and
 * dropped; m_skipping discards text up to the next terminator. While m_depth is above zero,
 * handlers hold views into the array, so replaced storage is parked in m_retired until leaveCut
 * brings the depth back to zero.
 */
#include "wire/receivebuffer.h"

#include <algorithm>
#include <cstring>

namespace wire {

namespace {

constexpr size_t kMinimumCapacity = 64 * 1024;

// Position of the first "||" in [from, end), or end.
const char* findTerminator(const char* from, const char* end)
{
    while (from < end) {
        const void* bar = std::memchr(from, '|', size_t(end - from));
        if (!bar)
            return end;
        const char* p = static_cast<const char*>(bar);
        // A bar in the last byte is not a terminator yet, since its partner may still arrive.
        if (p + 1 < end && p[1] == '|')
            return p;
        from = p + 1;
    }
    return end;
}

} // namespace

ReceiveBuffer::ReceiveBuffer(size_t limit) : m_limit(limit) {}

ReceiveBuffer::~ReceiveBuffer() = default;

void ReceiveBuffer::reserveFor(size_t length)
{
    if (m_capacity - m_end >= length)
        return;
    const size_t live = m_end - m_begin;
    // Compacting in place is allowed only when no handler holds views, because memmove overwrites
    // the bytes those views point at.
    if (m_depth == 0 && m_capacity - live >= length && m_data) {
        // Nobody looks at the consumed front: move the live text there.
        std::memmove(m_data.get(), m_data.get() + m_begin, live);
    } else {
        // New storage is at least 64 KiB, at least double the old size, and large enough for the
        // live text plus the new bytes.
        const size_t capacity = std::max({kMinimumCapacity, live + length, m_capacity * 2});
        std::unique_ptr<char[]> storage(new char[capacity]);
        if (live)
            std::memcpy(storage.get(), m_data.get() + m_begin, live);
        if (m_depth > 0 && m_data)
            m_retired.push_back(std::move(m_data)); // a running handler may still read it
        m_data = std::move(storage);
        m_capacity = capacity;
    }
    // m_scanFrom is rebased with the live text; if it lagged behind m_begin it becomes 0.
    m_scanFrom = std::max(m_scanFrom, m_begin) - m_begin;
    m_begin = 0;
    m_end = live;
}

void ReceiveBuffer::append(const char* data, size_t length)
{
    if (length == 0)
        return;
    reserveFor(length);
    std::memcpy(m_data.get() + m_end, data, length);
    m_end += length;
}

void ReceiveBuffer::replace(std::string_view text)
{
    if (m_depth > 0 && m_data) {
        m_retired.push_back(std::move(m_data));
        // A capacity of 0 makes the append below allocate fresh storage instead of writing over
        // the retired block.
        m_capacity = 0;
    }
    m_begin = m_end = m_scanFrom = 0;
    m_skipping = false;
    append(text.data(), text.size());
}

void ReceiveBuffer::dropUnterminated()
{
    ++m_overflows;
    m_skipping = true;
    // A final "|" may be the first half of the terminator that ends the dropped text.
    m_begin = (m_end > m_begin && m_data[m_end - 1] == '|') ? m_end - 1 : m_end;
    m_scanFrom = m_begin;
}

bool ReceiveBuffer::takeMessage(std::string_view* message)
{
    for (;;) {
        if (m_begin == m_end)
            return false;
        const char* base = m_data.get();
        const char* end = base + m_end;
        const char* bar = findTerminator(base + std::max(m_begin, m_scanFrom), end);
        if (bar == end) {
            // Only a final "|" can still become part of a terminator.
            m_scanFrom = m_end - 1;
            // A trailing bar does not count toward the limit: with a limit of 10, eleven bytes
            // ending in "|" are kept.
            const size_t held = m_end - m_begin - (base[m_end - 1] == '|' ? 1 : 0);
            if (m_skipping || held > m_limit) {
                if (!m_skipping)
                    dropUnterminated();
                else
                    m_begin = m_scanFrom = (base[m_end - 1] == '|') ? m_end - 1 : m_end;
            }
            return false;
        }
        const size_t start = m_begin;
        const size_t stop = size_t(bar - base);
        m_begin = stop + kTerminator.size();
        m_scanFrom = m_begin;
        if (m_skipping) {
            m_skipping = false;
            // The first terminator after a drop ends the dropped message, so the text before it is
            // discarded.
            continue;
        }
        // Empty messages, such as those between "||||", are skipped.
        if (stop == start)
            continue;
        if (stop - start > m_limit) {
            // Whole, but longer than any peer may send: same fate as the unterminated.
            ++m_overflows;
            continue;
        }
        *message = std::string_view(base + start, stop - start);
        return true;
    }
}

void ReceiveBuffer::leaveCut()
{
    // Only the outermost leave frees retired storage.
    if (--m_depth > 0)
        return;
    m_retired.clear();
    // An empty buffer rewinds to the front so the next append needs no move.
    if (m_begin == m_end)
        m_begin = m_end = m_scanFrom = 0;
}

} // namespace wire
