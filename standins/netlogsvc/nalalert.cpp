/*
 * Converts network alert messages to and from NalAlert and NalQuery. parse reads the comma fields
 * through wire::Fields and returns nullopt for anything malformed. record writes back the fields
 * picked by a bit mask as a comma-joined line that starts with the mask. body is the full record
 * without that leading mask.
 */
#include "standins/netlogsvc/nalalert.h"

#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

namespace netlogsvc {

namespace {

// The fields before the text are the date (three), the time (three), the system, the event, the
// value and the picture.
constexpr int kFieldsBeforeText = 10;

// Blanks for what would break a stored line or a message.
QByteArray cleaned(std::string_view text, int limit)
{
    QByteArray out(text.data(), qsizetype(std::min<size_t>(text.size(), size_t(limit))));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '|')
            c = ' ';
    }
    return out;
}

QByteArray two(int n)
{
    // Pads to two digits, so 7 becomes "07".
    return QByteArray::number(n).rightJustified(2, '0');
}

} // namespace

std::optional<NalAlert> NalAlert::parse(std::string_view body)
{
    const wire::Fields f(body);
    // Fewer than ten fields is rejected; exactly ten means the alert has no text.
    if (f.count() < kFieldsBeforeText)
        return std::nullopt;
    int n[6];
    for (size_t i = 0; i < 6; ++i) {
        const std::optional<int> v = f.integer(i);
        if (!v)
            return std::nullopt;
        n[i] = *v;
    }
    NalAlert a;
    // Out-of-range numbers give an invalid date or time, which is rejected below along with years
    // before 1990.
    a.date = QDate(n[0], n[1], n[2]);
    a.time = QTime(n[3], n[4], n[5]);
    const std::optional<int> event = f.integer(7);
    const std::optional<double> value = f.real(8);
    const std::optional<int> picture = f.integer(9);
    const std::string_view system = f.at(6);
    if (!a.date.isValid() || a.date.year() < 1990 || !a.time.isValid() || !event || !value ||
        !picture || *picture < 0 || *picture >= kPictureCount || system.empty() ||
        system.size() > size_t(kMaxSystem))
        return std::nullopt;
    a.system = cleaned(system, kMaxSystem);
    a.event = *event;
    // The value must parse as a real, but what is stored is the field's own text, cleaned and
    // trimmed.
    a.value = cleaned(f.at(8), 32).trimmed();
    a.picture = *picture;
    if (f.count() > kFieldsBeforeText)
        a.text = cleaned(f.remainder(kFieldsBeforeText), kMaxText);
    return a;
}

QByteArray NalAlert::body() const
{
    // Drops the leading mask and its comma, leaving the fields in the order parse expects.
    return record(AllFields).mid(QByteArray::number(AllFields).size() + 1);
}

QByteArray NalAlert::record(int fieldMask) const
{
    // Bits outside AllFields are ignored, both in the written mask and in the fields.
    fieldMask &= AllFields;
    QList<QByteArray> fields{QByteArray::number(fieldMask)};
    if (fieldMask & DateBit)
        fields << QByteArray::number(date.year()) << two(date.month()) << two(date.day());
    if (fieldMask & TimeBit)
        fields << two(time.hour()) << two(time.minute()) << two(time.second());
    if (fieldMask & SystemBit)
        fields << system;
    if (fieldMask & EventBit)
        fields << QByteArray::number(event);
    if (fieldMask & ValueBit)
        fields << value;
    if (fieldMask & PictureBit)
        fields << QByteArray::number(picture);
    if (fieldMask & TextBit)
        fields << text;
    return fields.join(',');
}

std::optional<NalQuery> NalQuery::parse(std::string_view body)
{
    const wire::Fields f(body);
    int n[8] = {};
    for (size_t i = 0; i < 8; ++i) {
        const std::optional<int> v = f.integer(i);
        if (!v)
            return std::nullopt;
        n[i] = *v;
    }
    NalQuery q;
    q.fieldMask = n[1];
    // Without kByDate the range runs from 1990-01-01 to 9999-12-31, but all eight integer fields
    // must still be present.
    q.first = (n[0] & kByDate) ? QDate(n[2], n[3], n[4]) : QDate(1990, 1, 1);
    q.last = (n[0] & kByDate) ? QDate(n[5], n[6], n[7]) : QDate(9999, 12, 31);
    if (!q.first.isValid() || !q.last.isValid())
        return std::nullopt;
    if (n[0] & kBySystem) {
        // The system filter is everything after field 8, commas included; an empty filter with
        // kBySystem set is rejected.
        q.system = QByteArray(f.remainder(8).data(), qsizetype(f.remainder(8).size()));
        if (q.system.isEmpty())
            return std::nullopt;
    }
    return q;
}

} // namespace netlogsvc
