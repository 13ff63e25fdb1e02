#pragma once

#include "logs/graphmodel.h"
#include "logs/loglines.h"
#include "logs/logretrieval.h"

#include <QList>
#include <QStringList>

// The data log's rows of a range: date, time and one text per logged variable.
class CDataLogRetrieval : public CLogRetrieval {
public:
    CDataLogRetrieval(CLogService& service, QWidget* owner, const DataLogLayout& layout)
        : CLogRetrieval(service, owner, DataLog), m_layout(layout)
    {}
    bool parseFile(const QString& path) override;
    QList<QStringList> rows;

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
