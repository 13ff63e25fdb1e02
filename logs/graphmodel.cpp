/*
 * Keeps up to kSlots graph series and turns samples into chart points and statistics. add() claims
 * a slot for a name and a data-log column. beginLoad() sets the first day and empties the points;
 * addSample() then turns each day and second into X seconds from that day and updates count, sum,
 * minimum and maximum, up to kMaxPoints per slot. The free functions choose the graphable
 * variables, build the X axis's time labels and format times and values for the read-out and the
 * statistics.
 */
#include "logs/graphmodel.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSecondsPerDay = 86400;
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
// The day and second of the day of an X value.
std::pair<QDate, int> dayAndSecond(const QDate& first, double x)
{
    // Floor division puts a negative X on an earlier day: x = -1 gives day index -1 and second
    // 86399, while x = 90000 gives index 1 and second 3600.
    const qint64 whole = qint64(std::floor(x));
    const qint64 dayIndex =
        whole >= 0 ? whole / kSecondsPerDay : -((-whole + kSecondsPerDay - 1) / kSecondsPerDay);
    return {first.addDays(dayIndex), int(whole - dayIndex * kSecondsPerDay)};
}

} // namespace

void GraphSeries::clearPoints()
{
    pointCount = 0;
    sum = minimum = maximum = 0;
    points.clear();
}

QDateTime GraphSeries::firstTime(const QDate& rangeStart) const
{
    if (points.isEmpty())
        return {};
    const auto [day, second] = dayAndSecond(rangeStart, points.first().x());
    return QDateTime(day, QTime(0, 0).addSecs(second));
}

QDateTime GraphSeries::lastTime(const QDate& rangeStart) const
{
    if (points.isEmpty())
        return {};
    const auto [day, second] = dayAndSecond(rangeStart, points.last().x());
    return QDateTime(day, QTime(0, 0).addSecs(second));
}

GraphModel::AddResult GraphModel::add(const QString& name, int logColumn)
{
    // A name already in a slot is refused before any free slot is looked at.
    for (const GraphSeries& s : m_slots)
        if (s.name == name)
            return AddResult::AlreadyPlotted;
    for (GraphSeries& s : m_slots) {
        if (!s.used()) {
            // The slot is rebuilt from a default series, so nothing from its previous use remains.
            s = GraphSeries();
            s.name = name;
            s.logColumn = logColumn;
            return AddResult::Added;
        }
    }
    return AddResult::Full;
}

void GraphModel::reset()
{
    m_slots = {};
    m_maximumExceeded = false;
}

bool GraphModel::full() const
{
    return usedCount() == kSlots;
}

int GraphModel::usedCount() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(),
                             [](const GraphSeries& s) { return s.used(); }));
}

void GraphModel::beginLoad(const QDate& first)
{
    m_first = first;
    m_maximumExceeded = false;
    for (GraphSeries& s : m_slots)
        s.clearPoints();
}

double GraphModel::xSeconds(const QDate& first, const QDate& day, int secondOfDay)
{
    return double(first.daysTo(day)) * kSecondsPerDay + secondOfDay;
}

void GraphModel::addSample(int slot, const QDate& day, int secondOfDay, double value)
{
    GraphSeries& s = m_slots[slot];
    // Samples beyond kMaxPoints are dropped and only flagged, so the series keeps its first
    // kMaxPoints points.
    if (s.pointCount >= kMaxPoints) {
        m_maximumExceeded = true;
        return;
    }
    // The first sample sets minimum and maximum, so the zeros left by clearPoints are not counted.
    if (s.pointCount == 0)
        s.minimum = s.maximum = value;
    ++s.pointCount;
    s.sum += value;
    s.minimum = std::min(s.minimum, value);
    s.maximum = std::max(s.maximum, value);
    s.points.append(QPointF(xSeconds(m_first, day, secondOfDay), value));
}

bool GraphModel::anyPoints() const
{
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [](const GraphSeries& s) { return s.pointCount > 0; });
}

QString statisticText(double value)
{
    // One decimal place, with a trailing ".0" dropped: 12.0 gives "12" and 12.34 gives "12.3".
    QString text = QString::asprintf("%0.1f", value);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QList<QStringList> GraphModel::statisticsRows() const
{
    QList<QStringList> rows;
    for (const GraphSeries& s : m_slots) {
        if (!s.used())
            continue;
        // A slot that is in use but has no points shows dashes in all four figures.
        if (s.pointCount == 0) {
            rows.append({s.name, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                         QStringLiteral("-")});
            continue;
        }
        // The count is printed with no decimals, and the average is the sum divided by the count.
        rows.append({s.name, QString::asprintf("%0.0f", double(s.pointCount)),
                     statisticText(s.minimum), statisticText(s.maximum),
                     statisticText(s.sum / s.pointCount)});
    }
    return rows;
}

QDateTime GraphModel::firstTime() const
{
    QDateTime first;
    // The earliest first point among the slots that have points; the result stays an invalid
    // QDateTime when none has points.
    for (const GraphSeries& s : m_slots)
        if (s.pointCount && (!first.isValid() || s.firstTime(m_first) < first))
            first = s.firstTime(m_first);
    return first;
}

QDateTime GraphModel::lastTime() const
{
    QDateTime last;
    for (const GraphSeries& s : m_slots)
        if (s.pointCount && (!last.isValid() || s.lastTime(m_first) > last))
            last = s.lastTime(m_first);
    return last;
}

QList<GraphVariable> graphVariables(const QList<UpsVariable>& variables)
{
    // Variables with a graph number above 0 are the logged ones. Sorted by graph number, their
    // position gives the data-log column, counted over every logged variable, so non-numeric ones
    // still take up a column.
    QList<std::pair<int, int>> logged; // graph number, variable
    for (int v = 0; v < variables.size(); ++v)
        if (variables[v].graphNumber > 0)
            logged.append({variables[v].graphNumber, v});
    std::sort(logged.begin(), logged.end());
    QList<GraphVariable> result;
    for (int column = 0; column < logged.size(); ++column) {
        const UpsVariable& v = variables[logged[column].second];
        if (v.kind == UpsVariable::Integer || v.kind == UpsVariable::Real)
            result.append({v.displayName.isEmpty() ? v.name : v.displayName, v.name, column,
                           v.unitsOrChoices});
    }
    // Sorted into the locale's alphabetical order of display names, which is the order the
    // dialog's box lists them in.
    std::sort(result.begin(), result.end(), [](const GraphVariable& a, const GraphVariable& b) {
        return QString::localeAwareCompare(a.displayName, b.displayName) < 0;
    });
    return result;
}

bool hourLabels(double min, double max)
{
    // Spans of up to two days get hour labels; longer spans get day labels.
    return max - min <= 2.0 * kSecondsPerDay;
}

QList<AxisLabel> timeLabels(const QDate& first, double min, double max)
{
    QList<AxisLabel> labels;
    if (!(max > min))
        return labels;
    const double span = max - min;
    const bool hours = hourLabels(min, max);
    // About six to twelve labels, on whole hours or whole days.
    static const int kHourSteps[] = {3600, 7200, 10800, 14400, 21600, 43200};
    int step = kSecondsPerDay;
    if (hours) {
        step = kHourSteps[5];
        for (const int s : kHourSteps)
            if (span / s <= 12) {
                step = s;
                break;
            }
    } else {
        // Day steps give at most about ten labels: a 30-day span of 2591999 seconds gives
        // ceil(2.99…) = 3 days.
        const int days = int(std::ceil(span / kSecondsPerDay / 10));
        step = std::max(1, days) * kSecondsPerDay;
    }
    // Labels start at the first multiple of step at or after min; the extra 0.5 lets a label fall
    // exactly on max despite rounding.
    for (double x = std::ceil(min / step) * step; x <= max + 0.5; x += step) {
        const auto [day, second] = dayAndSecond(first, x);
        labels.append({x, hours ? QString::asprintf("%02d:%02d", second / 3600, second / 60 % 60)
                                : QString::asprintf("%02d/%02d", day.month(), day.day())});
    }
    return labels;
}

QString graphTimeText(const QDate& day, int secondOfDay,
                      const std::function<QString(const QString&)>& translate)
{
    // month() runs from 1 to 12 for a valid date, so it indexes kMonths from 0.
    return translate(QString::fromLatin1(kMonths[day.month() - 1])) + QLatin1Char(' ') +
           QString::asprintf("%02d, %d  %02d:%02d:%02d", day.day(), day.year(), secondOfDay / 3600,
                             secondOfDay / 60 % 60, secondOfDay % 60);
}

QString readOutText(const QDate& first, double x, double y,
                    const std::function<QString(const QString&)>& translate)
{
    const auto [day, second] = dayAndSecond(first, x);
    return graphTimeText(day, second, translate) + QStringLiteral("  ") +
           QString::asprintf("Value %2.3g", y);
}
