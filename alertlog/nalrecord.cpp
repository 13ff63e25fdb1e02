/*
 * Builds the text of a date-range query to the network alert log server and reads each record of
 * the answer into a NalRecord. A record body starts with a field mask. readRecord then reads the
 * fields whose bits are set in a fixed order: date, time, system, integer, real, picture, text.
 * Its outcome tells the caller whether to show a row, skip the record or end the answer.
 */
#include "alertlog/nalrecord.h"

#include "platform/system/decimal.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <array>

namespace nal {

namespace {

constexpr int kDateBit = 0x001;
constexpr int kTimeBit = 0x002;
constexpr int kSystemBit = 0x010;
constexpr int kIntegerBit = 0x100;
constexpr int kRealBit = 0x200;
constexpr int kPictureBit = 0x400;
constexpr int kTextBit = 0x800;
constexpr int kPictureCount = 6;

// Three numbers of a date or a time; nothing when the record has fewer fields.
std::optional<std::array<int, 3>> triple(wire::FieldReader& reader)
{
    std::array<int, 3> values{};
    for (int& v : values) {
        // If any of the three numbers is missing, the whole triple is nothing, and readRecord then
        // ends the answer.
        const std::optional<int> n = reader.number(wire::FieldReader::LastMayEnd);
        if (!n)
            return std::nullopt;
        v = *n;
    }
    return values;
}

} // namespace

bool serverIsSet(const QString& server)
{
    // The name is trimmed first, so " None " also counts as no server.
    const QString name = server.trimmed();
    return !name.isEmpty() && name.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0;
}

QString queryText(const QDate& first, const QDate& last, const QString& system)
{
    // The selection is 1 without a system and 0x11 (17) with one, so the text starts "1,3859," or
    // "17,3859,", followed by the six date numbers.
    const int selection = system.isEmpty() ? kSelectByDate : kSelectByDate | kSelectBySystem;
    QString text = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                       .arg(selection)
                       .arg(kViewerFields)
                       .arg(first.year())
                       .arg(first.month())
                       .arg(first.day())
                       .arg(last.year())
                       .arg(last.month())
                       .arg(last.day());
    // The system is appended after the arg calls, so a name holding a % marker is never replaced.
    if (!system.isEmpty())
        text += QLatin1Char(',') + system;
    return text;
}

RecordReading readRecord(std::string_view body)
{
    RecordReading reading;
    wire::FieldReader reader(body);
    const std::optional<int> mask = reader.number(wire::FieldReader::CommaRequired);
    // The outcome is still Stop here, so no mask or a mask of 0 ends the answer.
    if (!mask || *mask == 0)
        return reading;
    NalRecord& r = reading.record;
    if (*mask & kDateBit) {
        const auto d = triple(reader);
        if (!d)
            return reading;
        r.date = QDate((*d)[0], (*d)[1], (*d)[2]);
        r.hasDate = true;
    }
    if (*mask & kTimeBit) {
        const auto t = triple(reader);
        if (!t)
            return reading;
        r.time = QTime((*t)[0], (*t)[1], (*t)[2]);
        r.hasTime = true;
    }
    if (*mask & kSystemBit) {
        r.system = wire::text(reader.field(wire::FieldReader::LastMayEnd).value_or(""));
        r.hasSystem = true;
    }
    // Integer and real fields are read only to step past them; of these three, only the picture is
    // kept.
    for (const int bit : {kIntegerBit, kRealBit, kPictureBit}) {
        if (!(*mask & bit))
            continue;
        const std::optional<std::string_view> field =
            reader.field(wire::FieldReader::CommaRequired);
        if (!field) {
            reading.outcome = RecordReading::Dropped;
            return reading;
        }
        if (bit == kPictureBit) {
            const int picture = platform::leadingInt(*field);
            // Pictures outside 0..5 become -1: a field of "3" gives 3, and "6" gives -1.
            r.picture = picture >= 0 && picture < kPictureCount ? picture : -1;
        }
    }
    if (*mask & kTextBit)
        r.text = wire::text(reader.field(wire::FieldReader::LastMayEnd).value_or(""));
    reading.outcome = RecordReading::Row;
    return reading;
}

} // namespace nal
