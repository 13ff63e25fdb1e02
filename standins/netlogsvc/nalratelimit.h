#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace netlogsvc {

// How many alerts each peer (by address) may hand in: its bucket holds a minute's
// allowance and fills again at perSecond, so an engine's backlog after a break goes
// through while a flood is cut down to the rate. What is turned away is counted for
// the log.
class CNalRateLimit {
public:
    struct Dropped {
        QString peer;
        qint64 count = 0;
    };

    // 0: no limit.
    explicit CNalRateLimit(int perSecond) : m_perSecond(perSecond) {}

    // Whether the peer may hand in one more alert now (milliseconds of a steady clock).
    bool take(const QString& peer, qint64 nowMs);
    // The alerts turned away since the last call, peer by peer; peers whose bucket is full
    // again are forgotten.
    QList<Dropped> takeDropped(qint64 nowMs);

private:
    struct Bucket {
        double tokens = 0;
        qint64 filledMs = 0;
        qint64 dropped = 0;
    };
    double capacity() const { return m_perSecond * 60.0; }
    void refill(Bucket& bucket, qint64 nowMs) const;

    int m_perSecond;
    QHash<QString, Bucket> m_buckets;
};

} // namespace netlogsvc
