#pragma once

#include "logs/graphmodel.h"
#include "logs/loglines.h"
#include "logs/logretrieval.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <algorithm>

// The rows a viewer keeps of a load: at most `max`, so that no log can take the console's
// memory; those beyond it are only counted. A list of many columns keeps fewer rows: at
// most kMaxCells cells in all (a cell costs about 250 bytes in the list and the load).
struct RowBound {
    static constexpr qsizetype kMaxRows = 100000;
    static constexpr qsizetype kMaxCells = 600000;
    static qsizetype forColumns(int columns)
    {
        return std::clamp<qsizetype>(kMaxCells / std::max(columns, 1), 1, kMaxRows);
    }

    qsizetype max = kMaxRows;
    qsizetype leftOut = 0;

    // Whether a row may be kept beside the `kept` ones; one that may not is counted.
    bool admit(qsizetype kept)
    {
        if (kept < max)
            return true;
        ++leftOut;
        return false;
    }
};

// The data log's rows of a range: date, time and one text per logged variable.
class CDataLogRetrieval : public CLogRetrieval {
public:
    CDataLogRetrieval(CLogService& service, QWidget* owner, const DataLogLayout& layout)
        : CLogRetrieval(service, owner, DataLog), m_layout(layout)
    {}
    bool parseFile(const QString& path) override;
    QList<QStringList> rows;
    RowBound bound;

private:
    const DataLogLayout& m_layout;
};

// The event log's rows of a range, of the categories asked for.
class CEventLogRetrieval : public CLogRetrieval {
public:
    CEventLogRetrieval(CLogService& service, QWidget* owner, unsigned categories)
        : CLogRetrieval(service, owner, EventLog), m_reader(LogPresentation::current()),
          m_categories(categories)
    {}
    bool parseFile(const QString& path) override;
    QList<EventLogRow> rows;
    RowBound bound;
    // The category bits (categoryBit) of each day (YYYYMMDD) with events, kept or not.
    QMap<int, unsigned> dayBits;

private:
    EventLogReader m_reader;
    unsigned m_categories;
};

// Puts the values of a data log line within firstDay..lastDay into the graph's used
// slots; values that are no numbers are left out.
void readGraphLine(QStringView line, int firstDay, int lastDay, GraphModel& model);

// The graph's samples of a range.
class CGraphRetrieval : public CLogRetrieval {
public:
    CGraphRetrieval(CLogService& service, QWidget* owner, GraphModel& model)
        : CLogRetrieval(service, owner, DataLog), m_model(model)
    {}
    bool parseFile(const QString& path) override;

private:
    GraphModel& m_model;
};
