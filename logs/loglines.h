#pragma once

#include "enginelink/eventtable.h"
#include "enginelink/upsdatamodel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <functional>
#include <optional>

// How log rows are shown: texts through the language table, dates and times in the
// operator's display format.
struct LogPresentation {
    std::function<QString(const QString&)> translate = [](const QString& s) { return s; };
    int dateFormat = 0;
    bool use24Hour = true;

    // The console's language and display settings as they are now.
    static LogPresentation current();

    QString date(const QDate& date) const;
    QString time(const QTime& time) const;
};

// The first four fields every log line starts with: "YYYY,MM,DD,hh:mm:ss", the month,
// day and time parts with or without their leading zeros.
struct LogStamp {
    int dayKey = 0; // YYYYMMDD
    int secondOfDay = 0;
    QDate date() const;
    QTime time() const;
};

// Reads a line's stamp; rest (when given) gets what follows the fourth ",". Nothing for
// a line whose stamp is missing, malformed or no real date and time.
std::optional<LogStamp> readLogStamp(QStringView line, QStringView* rest = nullptr);

// Calls lineFn for every line of a file (without its end of line, "\r\n" too), read in
// blocks; lines longer than kMaxLineBytes are skipped. False when the file cannot be read.
// pause (may be empty) is called every kLinesBetweenPauses lines; false from it stops the
// reading, and the result is false too.
constexpr qsizetype kMaxLineBytes = 64 * 1024;
constexpr int kLinesBetweenPauses = 1024;
bool forEachFileLine(const QString& path, const std::function<void(QStringView line)>& lineFn,
                     const std::function<bool()>& pause = {});

// --- data log -----------------------------------------------------------------------------

// The columns of the data log: the n-th value of a line belongs to the variable with
// graph number n, so the variables whose flag text does not start with "0", in
// definition order.
class DataLogLayout {
public:
    struct Column {
        int variable = -1; // number in the variable table
        QString name;      // the engine's English name
        int kind = UpsVariable::Integer;
        QString heading;       // translated, with its units
        QStringList choices;   // translated, at most kMaxChoices
        bool batteryCondition; // "Battery Condition" shows -1 and -2 as OK and Low
    };
    static constexpr int kMaxChoices = 21;

    DataLogLayout(const QList<UpsVariable>& variables, const LogPresentation& presentation);

    const QList<Column>& columns() const { return m_columns; }
    // Position of a variable's values in the lines (0 = the first value), or -1.
    int columnOf(int variable) const;

    // A value as the list shows it.
    QString valueText(int column, QStringView value) const;
    // Whether a line is a row of firstDay..lastDay, without making the row.
    bool matches(QStringView line, int firstDay, int lastDay) const;
    // The row of a line within firstDay..lastDay: date, time, then one text per column
    // (values the line lacks are empty, values beyond the columns ignored).
    std::optional<QStringList> row(QStringView line, int firstDay, int lastDay) const;

private:
    QList<Column> m_columns;
    LogPresentation m_presentation;
};

// --- event log ----------------------------------------------------------------------------

// One bit per category, as the category check boxes and the calendar's styles use them.
constexpr unsigned categoryBit(int category)
{
    return 1u << category;
}
constexpr unsigned kAllCategories = 0xF;

struct EventLogRow {
    QDate date;
    int category = kCategoryInformation;
    int picture = -1; // index into the six colour icons
    QString dateText;
    QString timeText;
    QString text;
    QString categoryText;
};

class EventLogReader {
public:
    explicit EventLogReader(LogPresentation presentation) : m_presentation(std::move(presentation))
    {}

    // The row of a line within firstDay..lastDay whose category is in categories.
    std::optional<EventLogRow> row(QStringView line, int firstDay, int lastDay,
                                   unsigned categories) const;
    // The day (YYYYMMDD) and category of such a line, without making the row.
    struct Match {
        int dayKey = 0;
        int category = kCategoryInformation;
    };
    std::optional<Match> match(QStringView line, int firstDay, int lastDay,
                               unsigned categories) const;
    // The event text as shown: looked up whole, or, when it holds "=", the part before
    // the blank ahead of "=" looked up and the rest appended after one blank.
    QString eventText(QStringView text) const;
    QString categoryName(int category) const;

private:
    struct Fields {
        LogStamp stamp;
        int category = kCategoryInformation;
        QStringView value;
        QStringView picture;
        QStringView text;
    };
    std::optional<Fields> fields(QStringView line, int firstDay, int lastDay,
                                 unsigned categories) const;

    LogPresentation m_presentation;
};

// "(%.1f)" of a decimal text with halves rounded away from zero ("27.25" -> "(27.3)").
QString thresholdValueText(QStringView value);
