#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <string_view>

// What the console asks the network alert log server for, and how it reads the
// alert records of the answer.
namespace nal {

constexpr int kSelectByDate = 0x1;
constexpr int kSelectBySystem = 0x10;
// Date, time, system, integer, real, picture and event text.
constexpr int kViewerFields = 3859;

// Whether a network alert log server setting names a server: not empty and not "none"
// (the engine's word for no server), in any case.
bool serverIsSet(const QString& server);

// The body of a query (150): selection mask, field mask, the first and the last day;
// "," and the system when one is given.
QString queryText(const QDate& first, const QDate& last, const QString& system = {});

// One alert record as the viewer shows it.
struct NalRecord {
    QDate date; // not valid when the server sent an impossible date
    QTime time; // likewise
    bool hasDate = false;
    bool hasTime = false;
    QString system;
    bool hasSystem = false;
    int picture = -1; // -1 when the record has none
    QString text;
};

// How a record body reads: a row, a record dropped on its own (an integer, real or
// picture field without a "," after it), or a record that ends the answer (no mask,
// mask 0, date or time fields missing).
struct RecordReading {
    enum Outcome { Row, Dropped, Stop };
    Outcome outcome = Stop;
    NalRecord record;
};
RecordReading readRecord(std::string_view body);

} // namespace nal
