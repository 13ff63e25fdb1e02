/*
 * Converts between a QTime and the hour, minute and AM/PM form that the scale dialog steps and
 * shows, and checks a manual scale's limits. fromTime keeps only the hour and minute, so a round
 * trip through time() always has zero seconds.
 */
#include "logs/graphscale.h"

#include "shell/languagetable.h"

ScaleTime ScaleTime::fromTime(const QTime& time, bool use24Hour)
{
    ScaleTime t;
    t.use24Hour = use24Hour;
    t.minute = time.minute();
    if (use24Hour) {
        t.hour = time.hour();
    } else {
        t.pm = time.hour() >= 12;
        // Hour 0 becomes 12 AM and hour 12 becomes 12 PM; for example, 13:05 gives hour 1 with pm
        // set.
        t.hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    }
    return t;
}

QTime ScaleTime::time() const
{
    if (use24Hour)
        return QTime(hour, minute);
    // 12 maps back to 0 before 12 is added for PM: 12 AM gives 0, 12 PM gives 12 and 1 PM gives
    // 13.
    return QTime(hour % 12 + (pm ? 12 : 0), minute);
}

void ScaleTime::stepHour(int step)
{
    for (; step > 0; --step) {
        if (use24Hour) {
            hour = (hour + 1) % 24;
        } else {
            // Moving up from 11 to 12 crosses noon or midnight, so the half flips first; 12 then
            // wraps to 1 without a flip.
            if (hour == 11)
                pm = !pm;
            hour = hour % 12 + 1;
        }
    }
    for (; step < 0; ++step) {
        if (use24Hour) {
            hour = (hour + 23) % 24;
        } else {
            // Moving down from 12 to 11 flips the half back, the reverse of the upward step.
            if (hour == 12)
                pm = !pm;
            hour = hour == 1 ? 12 : hour - 1;
        }
    }
}

void ScaleTime::stepMinute(int step)
{
    // Adding 60 after the first modulo keeps negative steps in range: minute 2 stepped by -5 gives
    // ((-3) % 60 + 60) % 60 = 57.
    minute = ((minute + step) % 60 + 60) % 60;
}

QString ScaleTime::hourText() const
{
    return QString::asprintf("%02.0f", double(hour));
}

QString ScaleTime::minuteText() const
{
    return QString::asprintf("%02.0f", double(minute));
}

QString ScaleTime::amPmText() const
{
    if (use24Hour)
        return QString();
    return pm ? QStringLiteral("PM") : QStringLiteral("AM");
}

QString GraphScale::check() const
{
    if (!manual)
        return {};
    // The negated comparison also rejects equal limits and NaN limits, since any comparison with
    // NaN is false; equal X ends are accepted below.
    if (!(yMinimum < yMaximum))
        return QStringLiteral(GW_TEXT("Minimum value must be less than maximum value."));
    if (xBeginning > xEnding)
        return QStringLiteral(
            GW_TEXT("The beginning date must be less than or equal to the ending date"));
    return {};
}
