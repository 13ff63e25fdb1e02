/*
 * Parses the comma-separated lines of the data and event logs and turns them into display text.
 * forEachFileLine streams a file in blocks and passes each line to a callback. readLogStamp reads
 * the leading year, month, day and time fields and returns what follows them. DataLogLayout maps
 * the remaining fields onto the graphed variables in graph-number order, and EventLogReader splits
 * out category, value, picture and text. Both drop lines outside a YYYYMMDD day range before
 * formatting anything, using a LogPresentation built from the session.
 */
#include "logs/loglines.h"

#include "shell/datedisplay.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

const QString kBatteryCondition = QStringLiteral("Battery Condition");
constexpr int kLastPicture = 5; // six colour icons
constexpr int kSecondsPerDay = 86400;

// A whole number of 1 to maxDigits decimal digits.
std::optional<int> readNumber(QStringView field, int maxDigits)
{
    // Empty and overlong fields are rejected before parsing; with the widths used here (at most
    // four digits), the int cannot overflow.
    if (field.isEmpty() || field.size() > maxDigits)
        return std::nullopt;
    int n = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// The next field of a line up to ","; false at the end of the line.
bool takeField(QStringView& rest, QStringView* field)
{
    // A null view marks the end of the line, which is not the same as an empty view: "a," yields
    // "a", then an empty field, and only then false.
    if (rest.isNull())
        return false;
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0) {
        *field = rest;
        rest = QStringView();
    } else {
        *field = rest.first(comma);
        rest = rest.sliced(comma + 1);
        // Keeps the trailing empty field alive; without this, a line ending in a comma would lose
        // its last, empty field.
        if (rest.isNull())
            rest = QStringView(u"");
    }
    return true;
}

std::optional<int> readTime(QStringView field)
{
    const qsizetype first = field.indexOf(u':');
    // Two colons are required, and the seconds are everything after the second colon, so "13:05"
    // fails; one- or two-digit parts are accepted, as in "9:5:0".
    const qsizetype second = first < 0 ? -1 : field.indexOf(u':', first + 1);
    if (second < 0)
        return std::nullopt;
    const auto h = readNumber(field.first(first), 2);
    const auto m = readNumber(field.sliced(first + 1, second - first - 1), 2);
    const auto s = readNumber(field.sliced(second + 1), 2);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    // For example, "13:05:00" gives 13*3600 + 5*60 + 0 = 47100.
    return *h * 3600 + *m * 60 + *s;
}

// Rounds a fixed-point decimal text to one decimal, halves away from zero.
QString roundToOneDecimal(const std::string& fixed)
{
    const bool negative = !fixed.empty() && fixed[0] == '-';
    const std::string body = negative ? fixed.substr(1) : fixed;
    const size_t dot = body.find('.');
    std::string whole = dot == std::string::npos ? body : body.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : body.substr(dot + 1);
    // Padding to two fraction digits makes "7" and "7.4" read as 7.00 and 7.40.
    fraction.resize(std::max<size_t>(fraction.size(), 2), '0');
    std::string digits = whole + fraction[0];
    // Rounding works on the decimal text, not the double, so "0.25" becomes 0.3. A carry runs left
    // through nines: "9.96" gives digits 99, then 100, and finally "10.0".
    if (fraction[1] >= '5') {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    // A result of all zeros drops the sign, so "-0.04" prints as 0.0, not -0.0.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string text = digits.substr(0, digits.size() - 1) + '.' + digits.back();
    // A body with no whole digits, such as ".5", still gets a leading 0.
    if (text[0] == '.')
        text.insert(text.begin(), '0');
    return QString::fromLatin1((negative && !zero ? "-" : "") + text);
}

} // namespace

LogPresentation LogPresentation::current()
{
    LogPresentation p;
    // Translation, date format and clock are read from the session at the time of this call.
    p.translate = [](const QString& s) { return Translate(s); };
    p.dateFormat = session().display.dateFormat;
    p.use24Hour = session().display.use24Hour != 0;
    return p;
}

QString LogPresentation::date(const QDate& d) const
{
    return DateDisplay::dateToShown(d, dateFormat, dateFormat);
}

QString LogPresentation::time(const QTime& t) const
{
    return DateDisplay::timeOfDayToShown(t, use24Hour);
}

QDate LogStamp::date() const
{
    // Splits the YYYYMMDD key back into year, month and day.
    return QDate(dayKey / 10000, dayKey / 100 % 100, dayKey % 100);
}

QTime LogStamp::time() const
{
    // Adding the seconds to midnight turns 0 to 86399 into a time of day.
    return QTime(0, 0).addSecs(secondOfDay);
}

std::optional<LogStamp> readLogStamp(QStringView line, QStringView* rest)
{
    QStringView tail = line;
    QStringView year, month, day, time;
    if (!takeField(tail, &year) || !takeField(tail, &month) || !takeField(tail, &day) ||
        !takeField(tail, &time))
        return std::nullopt;
    const auto y = readNumber(year, 4);
    const auto m = readNumber(month, 2);
    const auto d = readNumber(day, 2);
    const auto seconds = readTime(time);
    // QDate::isValid rejects days such as 30 February that the digit checks let through.
    if (!y || !m || !d || !seconds || !QDate::isValid(*y, *m, *d))
        return std::nullopt;
    if (rest)
        *rest = tail;
    return LogStamp{*y * 10000 + *m * 100 + *d, *seconds};
}

bool forEachFileLine(const QString& path, const std::function<void(QStringView line)>& lineFn,
                     const std::function<bool()>& pause)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads up to 1 MiB at a time. A line is emitted only once its newline has arrived, and the
    // tail after a block's last newline waits in pending.
    constexpr qint64 kBlock = 1 << 20;
    int untilPause = kLinesBetweenPauses;
    bool stopped = false;
    // Whole lines are decoded a block at a time and handed on as views.
    const auto emitLines = [&](const QByteArray& bytes) {
        const QString text = QString::fromLatin1(bytes);
        QStringView rest(text);
        for (;;) {
            const qsizetype end = rest.indexOf(u'\n');
            QStringView line = end < 0 ? rest : rest.first(end);
            if (line.endsWith(u'\r'))
                line.chop(1);
            // Lines longer than kMaxLineBytes are dropped without notice; Latin-1 gives one
            // character per byte, so the length in characters is the length in bytes.
            if (line.size() <= kMaxLineBytes)
                lineFn(line);
            // pause is called every kLinesBetweenPauses lines, counted across blocks; a false
            // result stops reading, and the function then returns false.
            if (pause && --untilPause == 0) {
                untilPause = kLinesBetweenPauses;
                stopped = !pause();
            }
            if (end < 0 || stopped)
                return;
            rest = rest.sliced(end + 1);
        }
    };
    QByteArray pending;    // the start of a line that ends in a later block
    bool skipping = false; // inside a line that grew too long
    while (!file.atEnd() && !stopped) {
        const QByteArray block = file.read(kBlock);
        // An empty read before the end stops the loop and returns false only when the file reports
        // an error.
        if (block.isEmpty())
            return file.error() == QFileDevice::NoError;
        const qsizetype lastEnd = block.lastIndexOf('\n');
        // A block without a newline only grows pending. Once pending passes kMaxLineBytes, it is
        // dropped and the rest of that line is skipped up to its next newline.
        if (lastEnd < 0) {
            if (!skipping)
                pending += block;
            if (pending.size() > kMaxLineBytes) {
                pending.clear();
                skipping = true;
            }
            continue;
        }
        qsizetype from = 0;
        if (skipping) {
            // The first newline ends the overlong line, so emitting starts after it; if that is
            // the block's only newline, from passes lastEnd and nothing is emitted.
            from = block.indexOf('\n') + 1;
            skipping = false;
        }
        if (from <= lastEnd)
            emitLines(pending + QByteArray::fromRawData(block.constData() + from, lastEnd - from));
        pending = block.mid(lastEnd + 1);
    }
    // A final line without a newline is emitted here, unless it is being skipped or the read was
    // stopped.
    if (!skipping && !pending.isEmpty() && !stopped)
        emitLines(pending);
    return !stopped;
}

// --- data log -----------------------------------------------------------------------------

DataLogLayout::DataLogLayout(const QList<UpsVariable>& variables,
                             const LogPresentation& presentation)
    : m_presentation(presentation)
{
    // Only variables with a positive graph number get a column, ordered by graph number and then
    // by variable index on ties; a line's fields after the time are assigned in this order.
    QList<std::pair<int, int>> graphed; // graph number, variable
    for (int v = 0; v < variables.size(); ++v)
        if (variables[v].graphNumber > 0)
            graphed.append({variables[v].graphNumber, v});
    std::sort(graphed.begin(), graphed.end());
    for (const auto& [graphNumber, v] : graphed) {
        const UpsVariable& var = variables[v];
        Column c;
        c.variable = v;
        c.name = var.name;
        c.kind = var.kind;
        c.heading = presentation.translate(var.name);
        // Choice and Date columns show named values, so no units are added to their headings;
        // other headings read "name (units)".
        const bool named = var.kind == UpsVariable::Choice || var.kind == UpsVariable::Date;
        if (!named && !var.unitsOrChoices.isEmpty())
            c.heading += QStringLiteral(" (") + presentation.translate(var.unitsOrChoices) +
                         QLatin1Char(')');
        // At most kMaxChoices choices are kept; an index beyond them shows as the raw number.
        if (var.kind == UpsVariable::Choice)
            for (const QString& choice : var.choices.mid(0, kMaxChoices))
                c.choices.append(presentation.translate(choice));
        // The match is on the untranslated name.
        c.batteryCondition = var.name == kBatteryCondition;
        m_columns.append(c);
    }
}

int DataLogLayout::columnOf(int variable) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].variable == variable)
            return i;
    return -1;
}

QString DataLogLayout::valueText(int column, QStringView value) const
{
    const Column& c = m_columns[column];
    // -1 and -2 become OK and Low before any other rule; other values fall through to the kind's
    // handling.
    if (c.batteryCondition) {
        if (value == u"-1")
            return m_presentation.translate(QStringLiteral("OK"));
        if (value == u"-2")
            return m_presentation.translate(QStringLiteral("Low"));
    }
    if (c.kind == UpsVariable::Choice) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (ok && index >= 0 && index < c.choices.size())
            return c.choices[index];
    }
    // An eight-character value is shown in the session's date format; any other text is translated
    // as it stands.
    if (c.kind == UpsVariable::Date) {
        if (value.size() == 8)
            return DateDisplay::compactToShown(value.toString(), m_presentation.dateFormat);
        return m_presentation.translate(value.toString());
    }
    return value.toString();
}

bool DataLogLayout::matches(QStringView line, int firstDay, int lastDay) const
{
    const std::optional<LogStamp> stamp = readLogStamp(line);
    return stamp && stamp->dayKey >= firstDay && stamp->dayKey <= lastDay;
}

std::optional<QStringList> DataLogLayout::row(QStringView line, int firstDay, int lastDay) const
{
    QStringView rest;
    const std::optional<LogStamp> stamp = readLogStamp(line, &rest);
    // Lines without a readable stamp, or outside the range, give no row, so callers skip them.
    if (!stamp || stamp->dayKey < firstDay || stamp->dayKey > lastDay)
        return std::nullopt;
    QStringList cells;
    cells.reserve(2 + m_columns.size());
    cells << m_presentation.date(stamp->date()) << m_presentation.time(stamp->time());
    QStringView value;
    // Missing trailing fields become empty cells, so every row has two cells plus one per column;
    // extra fields are ignored.
    for (int column = 0; column < m_columns.size(); ++column)
        cells << (takeField(rest, &value) ? valueText(column, value) : QString());
    return cells;
}

// --- event log ----------------------------------------------------------------------------

std::optional<EventLogReader::Fields> EventLogReader::fields(QStringView line, int firstDay,
                                                             int lastDay, unsigned categories) const
{
    Fields f;
    QStringView rest;
    const std::optional<LogStamp> stamp = readLogStamp(line, &rest);
    if (!stamp || stamp->dayKey < firstDay || stamp->dayKey > lastDay)
        return std::nullopt;
    f.stamp = *stamp;
    QStringView categoryField;
    // Category, value and picture must all be present; a null rest after the picture means there
    // is no text field, while an empty text after a final comma is accepted.
    if (!takeField(rest, &categoryField) || !takeField(rest, &f.value) ||
        !takeField(rest, &f.picture) || rest.isNull())
        return std::nullopt;
    // The category is one digit, no greater than kCategoryThreshold, and its bit must be set in
    // categories, so a filter of 0 matches no line.
    const std::optional<int> category = readNumber(categoryField, 1);
    if (!category || *category > kCategoryThreshold || !(categories & categoryBit(*category)))
        return std::nullopt;
    f.category = *category;
    f.text = rest;
    return f;
}

std::optional<EventLogReader::Match> EventLogReader::match(QStringView line, int firstDay,
                                                           int lastDay, unsigned categories) const
{
    const std::optional<Fields> f = fields(line, firstDay, lastDay, categories);
    if (!f)
        return std::nullopt;
    return Match{f->stamp.dayKey, f->category};
}

std::optional<EventLogRow> EventLogReader::row(QStringView line, int firstDay, int lastDay,
                                               unsigned categories) const
{
    const std::optional<Fields> f = fields(line, firstDay, lastDay, categories);
    if (!f)
        return std::nullopt;
    EventLogRow r;
    r.date = f->stamp.date();
    r.category = f->category;
    // Threshold and Information rows use fixed pictures 4 and 5; other rows read the one-digit
    // picture field, and an unreadable field or a number above kLastPicture becomes -1.
    if (f->category == kCategoryThreshold)
        r.picture = 4;
    else if (f->category == kCategoryInformation)
        r.picture = 5;
    else
        r.picture = readNumber(f->picture, 1).value_or(-1);
    if (r.picture > kLastPicture)
        r.picture = -1;
    r.dateText = m_presentation.date(r.date);
    r.timeText = m_presentation.time(f->stamp.time());
    r.text = eventText(f->text);
    r.categoryText = categoryName(f->category);
    if (f->category == kCategoryThreshold)
        r.categoryText += thresholdValueText(f->value);
    return r;
}

QString EventLogReader::eventText(QStringView text) const
{
    // Only the words before the last blank ahead of the first '=' are translated; the rest is kept
    // as logged. For example, "Load high Load=85" becomes the translation of "Load high", then "
    // Load=85". Text without an '=', or without a blank before it, is translated whole.
    const qsizetype equals = text.indexOf(u'=');
    const qsizetype blank = equals < 0 ? -1 : text.lastIndexOf(u' ', equals);
    if (blank < 0)
        return m_presentation.translate(text.toString());
    return m_presentation.translate(text.first(blank).toString()) + QLatin1Char(' ') +
           text.sliced(blank + 1).toString();
}

QString EventLogReader::categoryName(int category) const
{
    static const char* const kNames[] = {"Information", "Critical", "Power", "Threshold"};
    // The category is used directly as an index into the four names.
    return m_presentation.translate(QString::fromLatin1(kNames[category]));
}

QString thresholdValueText(QStringView value)
{
    bool ok = false;
    double number = value.toDouble(&ok);
    // Unreadable or infinite values print as "(0.0)".
    if (!ok || !std::isfinite(number))
        number = 0;
    char buffer[400];
    // Fixed notation writes the double with no exponent, so rounding works on plain decimal text;
    // if the conversion fails, the text falls back to "0".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    const std::string fixed = result.ec == std::errc() ? std::string(buffer, result.ptr) : "0";
    // For example, 85.25 gives "(85.3)".
    return QLatin1Char('(') + roundToOneDecimal(fixed) + QLatin1Char(')');
}
