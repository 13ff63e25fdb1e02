/*
 * Rate-limits each peer with a token bucket. take gives a peer it has not seen a full bucket,
 * refills it for the time passed, and charges one token for each alert. takeDropped hands over and
 * clears the counts of alerts turned away, and removes the buckets that are full again, so the map
 * keeps only peers that still owe tokens.
 */
#include "standins/netlogsvc/nalratelimit.h"

#include <algorithm>
#include <utility>

namespace netlogsvc {

void CNalRateLimit::refill(Bucket& bucket, qint64 nowMs) const
{
    // A clock reading earlier than the last fill adds nothing instead of taking tokens away.
    const qint64 elapsed = std::max<qint64>(nowMs - bucket.filledMs, 0);
    // For example, at 20 a second, 500 ms adds 10 tokens, and the bucket never holds more than
    // 1200.
    bucket.tokens = std::min(capacity(), bucket.tokens + double(elapsed) * m_perSecond / 1000.0);
    bucket.filledMs = nowMs;
}

bool CNalRateLimit::take(const QString& peer, qint64 nowMs)
{
    if (m_perSecond <= 0)
        return true;
    auto found = m_buckets.find(peer);
    if (found == m_buckets.end())
        found = m_buckets.insert(peer, {capacity(), nowMs, 0});
    refill(*found, nowMs);
    if (found->tokens < 1) {
        ++found->dropped;
        return false;
    }
    found->tokens -= 1;
    return true;
}

QList<CNalRateLimit::Dropped> CNalRateLimit::takeDropped(qint64 nowMs)
{
    QList<Dropped> out;
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (it->dropped > 0)
            out.append({it.key(), std::exchange(it->dropped, 0)});
        refill(*it, nowMs);
        // A bucket that is full again behaves just like a new one, so forgetting it changes
        // nothing.
        if (it->tokens >= capacity())
            it = m_buckets.erase(it);
        else
            ++it;
    }
    std::sort(out.begin(), out.end(),
              [](const Dropped& a, const Dropped& b) { return a.peer < b.peer; });
    return out;
}

} // namespace netlogsvc
