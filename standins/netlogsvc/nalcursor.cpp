/*
 * Walks the alerts of a range in time order. The constructor keeps the day files whose names fall
 * in the range. Each call to next reads one line at a time into a heap ordered by time and by
 * arrival. It hands out the earliest alert once the day's file is closed or the window holds
 * kWindowBytes of lines. A new day opens only after the window is empty, so two days never mix in
 * the heap.
 */
#include "standins/netlogsvc/nalcursor.h"

#include "standins/netlogsvc/nalstore.h"
#include "wire/wiremessage.h"

#include <QDir>

#include <algorithm>

namespace netlogsvc {

namespace {

// A line longer than any alert is skipped in pieces of this size.
constexpr qint64 kMaxLine = 4096;

// Heap order: the alert that comes first is at the front.
constexpr auto later = [](const auto& a, const auto& b) {
    // The arrival order breaks ties, so alerts of the same second come out in file order.
    return a.time != b.time ? a.time > b.time : a.order > b.order;
};

} // namespace

CNalCursor::CNalCursor(const QString& directory, const QDate& first, const QDate& last,
                       QByteArray system)
    : m_directory(directory), m_first(first), m_last(last), m_system(std::move(system))
{
    if (!first.isValid() || !last.isValid() || first > last)
        return;
    // Only the days that have a file are read, however long the range.
    const QString from = CNalStore::fileName(first);
    const QString to = CNalStore::fileName(last);
    for (const QString& name : CNalStore::dayFiles(directory)) {
        // Names made by fileName are yyyyMMdd, so their string order is the order of the days.
        if (name >= from && name <= to)
            m_days << name;
    }
}

CNalCursor::Step CNalCursor::next(NalAlert* alert, qint64& budget)
{
    for (;;) {
        const bool dayRead = !m_file.isOpen();
        // While the file is open and the window is not yet full, the loop keeps reading, so an
        // alert later in the file can still come before one already read.
        if (!m_window.empty() && (dayRead || m_windowBytes >= kWindowBytes)) {
            take(alert);
            return Step::Alert;
        }
        if (dayRead && !openNextDay())
            return Step::End;
        if (budget <= 0)
            return Step::Later;
        readLine(budget);
    }
}

bool CNalCursor::openNextDay()
{
    while (!m_days.isEmpty()) {
        m_file.setFileName(QDir(m_directory).filePath(m_days.takeFirst()));
        m_skipping = false;
        if (m_file.open(QIODevice::ReadOnly))
            return true;
    }
    return false;
}

void CNalCursor::readLine(qint64& budget)
{
    const QByteArray line = m_file.readLine(kMaxLine);
    // An empty read still costs one byte, so a file that reads nothing uses up the budget instead
    // of looping.
    budget -= std::max<qint64>(line.size(), 1);
    // A piece without '\n' that is not at the end of the file is part of a line longer than
    // kMaxLine. That piece and the rest of the line up to the next newline are dropped.
    const bool whole = line.endsWith('\n') || m_file.atEnd();
    const bool skipped = m_skipping || !whole;
    m_skipping = !whole;
    // An empty read closes the file as well, which also moves past a file that cannot be read.
    if (m_file.atEnd() || line.isEmpty())
        m_file.close();
    if (skipped)
        return;
    const std::optional<NalAlert> alert = NalAlert::parse(wire::view(line.trimmed()));
    // A line whose date is outside the range is left out even though its file was in the range.
    if (!alert || alert->date < m_first || alert->date > m_last)
        return;
    if (!m_system.isEmpty() && alert->system.compare(m_system, Qt::CaseInsensitive) != 0)
        return;
    m_window.push_back({alert->time, m_order++, line.size(), *alert});
    std::push_heap(m_window.begin(), m_window.end(), later);
    m_windowBytes += line.size();
}

void CNalCursor::take(NalAlert* alert)
{
    std::pop_heap(m_window.begin(), m_window.end(), later);
    m_windowBytes -= m_window.back().bytes;
    *alert = std::move(m_window.back().alert);
    m_window.pop_back();
}

} // namespace netlogsvc
