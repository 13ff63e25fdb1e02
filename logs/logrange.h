#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The range of days a viewer loads, as the operator types it.
struct LogRange {
    QDate first;
    QDate last;
    int firstDay() const;
    int lastDay() const;
};

struct LogRangeCheck {
    enum Field { None, Beginning, Ending };
    std::optional<LogRange> range;
    QString error; // English; empty when the range is good
    Field field = None;
};

// Both texts must be dates in the display format (from 1990 on) and the beginning must
// not come after the ending.
LogRangeCheck checkLogRange(const QString& beginning, const QString& ending, int dateFormat);

// The caption line above a viewer's list: the beginning in the month-name form, and
// "  -  " and the ending when they differ.
QString rangeCaption(const LogRange& range);

// Today in the display format, as the range edits start.
QString todayText(int dateFormat);
