/*
 * Parses each fetched log file line by line through readLines. The data and event retrievals keep
 * matching rows up to their RowBound, and the graph retrieval turns each line into samples for the
 * graph's used slots.
 */
#include "logs/logreaders.h"

#include <QVarLengthArray>

bool CDataLogRetrieval::parseFile(const QString& path)
{
    return readLines(path, [this](QStringView line) {
        // The range is checked before admit, so only lines of the range count as left out, and a
        // row is built only when it is kept.
        if (!m_layout.matches(line, firstDay(), lastDay()) || !bound.admit(rows.size()))
            return;
        if (auto row = m_layout.row(line, firstDay(), lastDay()))
            rows.append(std::move(*row));
    });
}

bool CEventLogRetrieval::parseFile(const QString& path)
{
    return readLines(path, [this](QStringView line) {
        const auto match = m_reader.match(line, firstDay(), lastDay(), m_categories);
        if (!match)
            return;
        // Day bits are recorded before the bound check, so days whose rows were left out still
        // reach the calendar's styles.
        dayBits[match->dayKey] |= categoryBit(match->category);
        if (!bound.admit(rows.size()))
            return;
        if (auto row = m_reader.row(line, firstDay(), lastDay(), m_categories))
            rows.append(std::move(*row));
    });
}

void readGraphLine(QStringView line, int firstDay, int lastDay, GraphModel& model)
{
    QStringView rest;
    const std::optional<LogStamp> stamp = readLogStamp(line, &rest);
    if (!stamp || stamp->dayKey < firstDay || stamp->dayKey > lastDay)
        return;
    const QDate day = stamp->date();
    // The values up to the last column a slot needs.
    int lastColumn = -1;
    for (const GraphSeries& s : model.series())
        if (s.used())
            lastColumn = std::max(lastColumn, s.logColumn);
    QVarLengthArray<QStringView, 32> values;
    // Splits only as far as the last used column: with lastColumn 2 and rest "1,2,3,4,5" the
    // values are "1", "2" and "3". With no used slot, lastColumn is -1 and nothing is split.
    while (values.size() <= lastColumn) {
        const qsizetype comma = rest.indexOf(u',');
        values.append(comma < 0 ? rest : rest.first(comma));
        if (comma < 0)
            break;
        rest = rest.sliced(comma + 1);
    }
    for (int slot = 0; slot < GraphModel::kSlots; ++slot) {
        const GraphSeries& s = model.series()[slot];
        if (!s.used() || s.logColumn >= values.size())
            continue;
        bool ok = false;
        const double value = values[s.logColumn].toDouble(&ok);
        if (ok)
            model.addSample(slot, day, stamp->secondOfDay, value);
    }
}

bool CGraphRetrieval::parseFile(const QString& path)
{
    return readLines(
        path, [this](QStringView line) { readGraphLine(line, firstDay(), lastDay(), m_model); });
}
