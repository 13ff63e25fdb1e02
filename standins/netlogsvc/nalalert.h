#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTime>

#include <optional>
#include <string_view>

namespace netlogsvc {

// The fields of an alert record, by the bits of a field mask.
enum FieldBit : int {
    DateBit = 0x001,
    TimeBit = 0x002,
    SystemBit = 0x010,
    EventBit = 0x100,
    ValueBit = 0x200,
    PictureBit = 0x400,
    TextBit = 0x800,
    AllFields = 0xF13,
};

// One alert as the server keeps it. Its body (the fields of an all-fields record,
// without the mask) is what an engine sends after "160," and what a line of a day's
// file holds: year, month, day, hour, minute, second, system, event or variable
// number, value, picture, text. The text is last and may hold ",".
struct NalAlert {
    static constexpr int kMaxSystem = 63;
    static constexpr int kMaxText = 1024;
    static constexpr int kPictureCount = 6;

    QDate date;
    QTime time;
    QByteArray system;
    int event = 0;
    QByteArray value = "0";
    int picture = 0;
    QByteArray text;

    // Nothing when a field is missing or out of range; a longer text is cut and control
    // characters become blanks, so a stored line stays one line.
    static std::optional<NalAlert> parse(std::string_view body);
    QByteArray body() const;
    // "<mask>,<fields>" with only the fields the mask asks for, in the record's order.
    QByteArray record(int fieldMask) const;
};

// A console's query (the body of 150): selection mask, field mask, the first and the
// last day, and the system when the selection has 0x10. Without 0x1 every day counts.
struct NalQuery {
    static constexpr int kByDate = 0x1;
    static constexpr int kBySystem = 0x10;

    int fieldMask = 0;
    QDate first;
    QDate last;
    QByteArray system; // empty: every system

    // Nothing when a number is unreadable, a date of the range impossible, or the
    // system missing.
    static std::optional<NalQuery> parse(std::string_view body);
};

} // namespace netlogsvc
