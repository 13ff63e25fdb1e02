/*
 * Checks the operator's Beginning and Ending texts and turns them into a LogRange, reporting the
 * first field that fails. It also formats the caption shown over a viewer's list and the text the
 * edits start with.
 */
#include "logs/logrange.h"

#include "logs/logfilerules.h"
#include "shell/datedisplay.h"

int LogRange::firstDay() const
{
    return logfiles::dayKey(first);
}

int LogRange::lastDay() const
{
    return logfiles::dayKey(last);
}

LogRangeCheck checkLogRange(const QString& beginning, const QString& ending, int dateFormat)
{
    LogRangeCheck check;
    // Blanks around the typed text are dropped. A beginning that fails is reported before the
    // ending is read.
    const auto first = DateDisplay::shownToDate(beginning.trimmed(), dateFormat, dateFormat);
    if (!first) {
        check.error = QStringLiteral("Invalid beginning date");
        check.field = LogRangeCheck::Beginning;
        return check;
    }
    const auto last = DateDisplay::shownToDate(ending.trimmed(), dateFormat, dateFormat);
    if (!last) {
        check.error = QStringLiteral("Invalid ending date");
        check.field = LogRangeCheck::Ending;
        return check;
    }
    // Equal dates pass and give a one-day range; an order error points at Beginning.
    if (*first > *last) {
        check.error =
            QStringLiteral("The beginning date must be less than or equal to the ending date");
        check.field = LogRangeCheck::Beginning;
        return check;
    }
    check.range = LogRange{*first, *last};
    return check;
}

QString rangeCaption(const LogRange& range)
{
    const auto shown = [](const QDate& d) {
        return DateDisplay::dateToShown(d, DateDisplay::kMonthNameFormat,
                                        DateDisplay::kMonthNameFormat);
    };
    QString caption = shown(range.first);
    // A one-day range shows a single date, with no dash.
    if (range.last != range.first)
        caption += QStringLiteral("  -  ") + shown(range.last);
    return caption;
}

QString todayText(int dateFormat)
{
    return DateDisplay::dateToShown(QDate::currentDate(), dateFormat, dateFormat);
}
