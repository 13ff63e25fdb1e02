#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// A time of the scale's X limits as the operator steps it: hours wrap 0 to 23 on the
// 24-hour clock, 1 to 12 on the 12-hour clock (where stepping between 11 and 12 turns
// AM into PM and back), minutes wrap 0 to 59.
struct ScaleTime {
    int hour = 0; // 0-23, or 1-12 with pm
    int minute = 0;
    bool pm = false;
    bool use24Hour = true;

    static ScaleTime fromTime(const QTime& time, bool use24Hour);
    QTime time() const;
    void stepHour(int step);
    void stepMinute(int step);
    QString hourText() const;   // "%02.0f"
    QString minuteText() const; // "%02.0f"
    QString amPmText() const;   // "AM", "PM" or blank on the 24-hour clock
};

// The graph's scale: automatic, or the Y limits and the X beginning and ending.
struct GraphScale {
    bool manual = false;
    double yMinimum = 0;
    double yMaximum = 100;
    QDateTime xBeginning;
    QDateTime xEnding;

    // English text of what is wrong with a manual scale, or empty.
    QString check() const;
};
