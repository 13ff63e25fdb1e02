#pragma once

#include "enginelink/upsdatamodel.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// One plotted variable of the graph: where its values are in the data log's lines and
// what was plotted of them.
struct GraphSeries {
    QString name; // empty: the slot is free
    int logColumn = -1;
    int pointCount = 0;
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
    QList<QPointF> points; // X in seconds from the range's first midnight

    bool used() const { return !name.isEmpty(); }
    void clearPoints();
    // The date and time of the first and last plotted samples.
    QDateTime firstTime(const QDate& rangeStart) const;
    QDateTime lastTime(const QDate& rangeStart) const;
};

// The four slots of the graph and the samples a load puts into them.
class GraphModel {
public:
    static constexpr int kSlots = 4;
    static constexpr int kMaxPoints = 10080; // a week of one-minute samples

    enum class AddResult { Added, AlreadyPlotted, Full };
    AddResult add(const QString& name, int logColumn);
    void reset();
    bool full() const;
    int usedCount() const;

    // A new load over a range that starts on first.
    void beginLoad(const QDate& first);
    // A sample of a slot at a day and second of the day; beyond kMaxPoints it is not
    // plotted and the flag is raised.
    void addSample(int slot, const QDate& day, int secondOfDay, double value);
    bool maximumExceeded() const { return m_maximumExceeded; }
    bool anyPoints() const;

    // X of a sample: whole days from the first day times 86400 plus the second of the
    // day, so a change of daylight-saving time moves nothing.
    static double xSeconds(const QDate& first, const QDate& day, int secondOfDay);

    const std::array<GraphSeries, kSlots>& series() const { return m_slots; }
    const QDate& firstDay() const { return m_first; }

    // The rows of "Graph Statistics": name, points, minimum, maximum, mean.
    QList<QStringList> statisticsRows() const;
    // The first and last plotted date and time over all slots.
    QDateTime firstTime() const;
    QDateTime lastTime() const;

private:
    std::array<GraphSeries, kSlots> m_slots;
    QDate m_first;
    bool m_maximumExceeded = false;
};

// "%0.1f" with a trailing ".0" removed.
QString statisticText(double value);

// The variables that can be graphed: logged ones of the integer and real kinds, by
// translated name. Each with its column in the data log.
struct GraphVariable {
    QString displayName;
    QString name;
    int logColumn;
    QString units; // of its values, as the engine names them; may be empty
};
QList<GraphVariable> graphVariables(const QList<UpsVariable>& variables);

// Time labels of the X axis between min and max seconds: "%H:%M" when the span is at
// most two days, else "%m/%d".
struct AxisLabel {
    double x;
    QString text;
};
bool hourLabels(double min, double max);
QList<AxisLabel> timeLabels(const QDate& first, double min, double max);

// A date and time as the graph shows it: "March 05, 2026  13:05:00" (month translated).
QString graphTimeText(const QDate& day, int secondOfDay,
                      const std::function<QString(const QString&)>& translate);
// The read-out of a point: "March 05, 2026  13:05:00  Value 230".
QString readOutText(const QDate& first, double x, double y,
                    const std::function<QString(const QString&)>& translate);
