/*
 * Turns a command definition into editable parameter rows, checks each edited value against its
 * parameter's kind and bounds, and builds the 600 execute request from the rows. parameterRows
 * shows bounds, list choices and dates in the display date format. CommandValueCheck reads dates
 * back in its own copy of that format, and executeRequest converts them to the compact yyyyMMdd
 * form. The ask callback is the only way the check reaches the operator.
 */
#include "control/commandform.h"

#include "platform/system/decimal.h"
#include "shell/datedisplay.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "wire/wiremessage.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

// Integer bounds drop their fraction and real bounds show one decimal. A date bound of 0 or less
// means there is none and shows empty; other kinds show no bound.
QString boundText(const CommandParameter& p, double bound, int dateFormat)
{
    switch (p.kind) {
    case CommandParameter::Integer:
        return QString::number(qint64(std::trunc(bound)));
    case CommandParameter::Real:
        return QString::asprintf("%.1f", bound);
    case CommandParameter::Date:
        return bound > 0 ? DateDisplay::compactToShown(QString::number(qint64(std::trunc(bound))),
                                                       dateFormat)
                         : QString();
    default:
        return QString();
    }
}

// Text that would break the request's fields apart.
bool splitsFields(const QString& text)
{
    // Commas and bars separate fields in the request, so text holding either is refused.
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('|'));
}

} // namespace

QList<ParameterRow> parameterRows(const CommandDefinition& command, int dateFormat)
{
    QList<ParameterRow> rows;
    for (int slot = 0; slot < CommandDefinition::kMaxParameters; ++slot) {
        const CommandParameter& p = command.parameters[size_t(slot)];
        // Absent slots are skipped, but each row keeps its slot number so the request names the
        // right parameter.
        if (!p.present())
            continue;
        ParameterRow row;
        row.slot = slot;
        row.kind = p.kind;
        row.description = p.description;
        row.value = p.defaultValue;
        row.minimumText = boundText(p, p.minimum, dateFormat);
        row.maximumText = boundText(p, p.maximum, dateFormat);
        if (p.kind == CommandParameter::List) {
            row.choices = p.choices.split(QLatin1Char('|'));
            // A list's default is a position into its choices, clamped into range. An empty choice
            // string still splits into one empty item, so the upper bound is never below 0. For
            // example, a default of "5" with three choices picks the third.
            const int position =
                std::clamp(platform::leadingInt(p.defaultValue), 0, int(row.choices.size()) - 1);
            row.value = row.choices[position];
        } else if (p.kind == CommandParameter::Date) {
            row.value = DateDisplay::compactToShown(p.defaultValue, dateFormat);
        }
        rows.append(row);
    }
    return rows;
}

bool CommandValueCheck::check(const CommandParameter& parameter, const QString& text,
                              const QString& minimumText, const QString& maximumText) const
{
    Verdict verdict = Accepted;
    switch (parameter.kind) {
    case CommandParameter::Integer:
        verdict = checkInteger(parameter, text);
        break;
    case CommandParameter::Real: {
        const std::optional<double> value = wire::strictReal(text.toLatin1().toStdString());
        verdict = value && *value >= parameter.minimum && *value <= parameter.maximum ? Accepted
                                                                                      : Refused;
        break;
    }
    case CommandParameter::Date:
        verdict = checkDate(parameter, text, minimumText, maximumText);
        break;
    // A list value comes from its own choices and needs no check.
    case CommandParameter::List:
        break;
    case CommandParameter::Text:
    case CommandParameter::Unknown:
        verdict = splitsFields(text) ? Refused : Accepted;
        break;
    }
    if (verdict == Refused)
        m_ask(QStringLiteral("%1 (%2)").arg(Translate("Invalid value"), text), GwMessageBox::Ok);
    return verdict == Accepted;
}

CommandValueCheck::Verdict CommandValueCheck::checkInteger(const CommandParameter& p,
                                                           const QString& text) const
{
    if (text.isEmpty())
        return Refused;
    // Digits only (no sign); a value beyond any bound saturates and counts as too big.
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Refused;
        // Saturating at 2^40 keeps very long digit strings from overflowing qint64.
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), qint64(1) << 40);
    }
    // interval is at least 1 as the table reads it, so the modulo is defined. For example, 25 with
    // interval 10 leaves 5 and asks the operator; OK keeps the value and Cancel refuses it.
    if (value % p.interval != 0) {
        const QString question = Translate("Error: Value must be in intervals of") +
                                 QString::asprintf(" %d.", p.interval);
        if (m_ask(question, GwMessageBox::OkCancel | GwMessageBox::IconExclamation) ==
            GwMessageBox::IdCancel)
            return Refused;
    }
    // After either bound message the result is RefusedAndTold, so the generic message does not
    // follow.
    if (double(value) > p.maximum) {
        m_ask(QStringLiteral(GW_TEXT("Value entered greater than maximum allowed.")),
              GwMessageBox::Ok);
        return RefusedAndTold;
    }
    if (double(value) < p.minimum) {
        m_ask(QStringLiteral(GW_TEXT("Value entered less than minimum allowed.")),
              GwMessageBox::Ok);
        return RefusedAndTold;
    }
    return Accepted;
}

CommandValueCheck::Verdict CommandValueCheck::checkDate(const CommandParameter& p,
                                                        const QString& text,
                                                        const QString& minimumText,
                                                        const QString& maximumText) const
{
    const std::optional<QDate> date = DateDisplay::shownToDate(text, m_dateFormat, m_dateFormat);
    if (!date)
        return Refused;
    // Each bound applies only when the parameter has one (above 0) and its shown text reads as a
    // date; an unreadable bound text is ignored.
    if (p.minimum > 0) {
        const std::optional<QDate> low =
            DateDisplay::shownToDate(minimumText, m_dateFormat, m_dateFormat);
        if (low && *date < *low)
            return Refused;
    }
    if (p.maximum > 0) {
        const std::optional<QDate> high =
            DateDisplay::shownToDate(maximumText, m_dateFormat, m_dateFormat);
        if (high && *date > *high)
            return Refused;
    }
    return Accepted;
}

QByteArray executeRequest(int index, const CommandDefinition& command,
                          const QList<ParameterRow>& rows, int dateFormat)
{
    // Example: index 4 with rows in slots 0 and 2 holding 7 and "ON" gives "600,4,0,7,2,ON".
    QByteArray request = "600," + QByteArray::number(index);
    for (const ParameterRow& row : rows) {
        QString value = row.value;
        if (row.kind == CommandParameter::Date) {
            const std::optional<QDate> date =
                DateDisplay::shownToDate(value, dateFormat, dateFormat);
            // The slot is clamped so the default-value lookup stays inside the parameters array.
            const int slot = std::clamp(row.slot, 0, CommandDefinition::kMaxParameters - 1);
            value = date ? date->toString(QStringLiteral("yyyyMMdd"))
                         : command.parameters[size_t(slot)].defaultValue;
        }
        // Values go as Latin-1, one byte per character.
        request += ',' + QByteArray::number(row.slot) + ',' + value.toLatin1();
    }
    return request;
}

QByteArray executeRequest(const QString& commandName)
{
    // The name is sent in place of an index.
    return "600," + commandName.toLatin1();
}
