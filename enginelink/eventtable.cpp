/*
 * Parses the event table message into a fixed array of up to 30 definitions, stores single state
 * changes, and names the categories in the current language. applyTable empties the array, reads
 * nine fields per definition, checks the index and converts each field. setState accepts only
 * events below the stored count.
 */
#include "enginelink/eventtable.h"

#include "platform/system/decimal.h"
#include "shell/languagetable.h"
#include "wire/fieldreader.h"
#include "wire/flagstring.h"
#include "wire/wiremessage.h"

namespace {

// Longer messages are cut: no engine names an event with a page of text.
constexpr size_t kMaxMessageLength = 1024;

// Every message text is cut to 1024 characters before conversion.
QString messageText(std::string_view field)
{
    return wire::text(field.substr(0, kMaxMessageLength));
}

} // namespace

QString CategoryName(int category)
{
    switch (category) {
    case kCategoryInformation:
        return Translate("Information");
    case kCategoryCritical:
        return Translate("Critical");
    case kCategoryPower:
        return Translate("Power");
    case kCategoryThreshold:
        return Translate("Threshold");
    default:
        return Translate("");
    }
}

void EventTable::applyTable(std::string_view rest)
{
    // Indices that this message does not name read as default, cleared definitions.
    m_events.fill(EventDefinition{});
    m_count = 0;
    wire::FieldReader reader(rest);
    while (!reader.atEnd()) {
        std::array<std::string_view, 8> fields;
        for (std::string_view& field : fields) {
            // A definition short of its eight comma-ended fields stops the whole reading;
            // definitions stored before it stay.
            const std::optional<std::string_view> read = reader.field();
            if (!read)
                return;
            field = *read;
        }
        // The state may end the message; an absent one reads as the C library reads "".
        const std::string_view state =
            reader.field(wire::FieldReader::LastMayEnd).value_or(std::string_view());
        const std::optional<int> index = wire::strictInt(fields[0]);
        // All nine fields are already consumed, so a skipped definition does not shift the next
        // one; once 30 are stored every further one is skipped.
        if (!index || *index < 0 || *index >= kMaxEvents || m_count >= kMaxEvents)
            continue;
        EventDefinition& event = m_events[size_t(*index)];
        event.setMessage = messageText(fields[1]);
        event.clearedMessage = messageText(fields[2]);
        event.category = qint16(platform::leadingInt(fields[3]));
        event.setColour = platform::leadingInt(fields[4]);
        event.clearedColour = platform::leadingInt(fields[5]);
        event.spare = qint16(platform::leadingInt(fields[6]));
        event.actionFlags = FlagString::read(fields[7]);
        event.state = platform::leadingInt(state);
        ++m_count;
    }
}

bool EventTable::setState(int e, qint32 state)
{
    if (!contains(e))
        return false;
    m_events[size_t(e)].state = state;
    return true;
}
