/*
 * Reads and writes the comma-separated action messages exchanged with the engine. Most messages
 * open with an event index and two flag strings. The delays and texts that follow are counted by
 * layoutOf, and saves write them back in the same order. An old engine instead sends all of an
 * event's settings in one fixed-order message, and OldEngineSettings maps those settings to and
 * from a single kind's page. Outlet replies carry a counted list of short entries.
 */
#include "actions/actionmessages.h"

#include "wire/fieldreader.h"
#include "wire/flagstring.h"

#include <algorithm>
#include <climits>

namespace {

using wire::FieldReader;

QString textOf(std::string_view field)
{
    // Latin-1, matching the toLatin1 used when saves are built.
    return QString::fromLatin1(field.data(), qsizetype(field.size()));
}

// Reads an optional minus and then digits, stopping at the first non-digit. The magnitude is
// capped at 2^40 on each step, so the product never overflows, and the result is then clamped to
// int. Examples: "12abc" gives 12, "" and "-" give 0, and a 14-digit number gives INT_MAX.
int leadingNumber(std::string_view field)
{
    long long value = 0;
    size_t i = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (negative)
        ++i;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (field[i] - '0'), 1LL << 40);
    return int(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

int delayOf(std::string_view field)
{
    // Example: "-5" gives 0, and "90000" gives 43200, the twelve-hour limit.
    return std::clamp(leadingNumber(field), 0, kMaxDelaySeconds);
}

QByteArray flagText(quint32 bits)
{
    return QByteArray::fromStdString(FlagString::write(bits));
}

// Reads the event index and the two flag strings that open every action message.
bool readHeader(FieldReader& reader, int& event, quint32& global, quint32& eventFlags)
{
    const auto index = reader.field();
    const auto g = reader.field();
    const auto f = reader.field(FieldReader::LastMayEnd);
    // An empty index field fails the header rather than reading as event 0.
    if (!index || !g || !f || index->empty())
        return false;
    event = leadingNumber(*index);
    global = FlagString::read(*g);
    eventFlags = FlagString::read(*f);
    return true;
}

} // namespace

ActionLayout layoutOf(quint32 kind)
{
    using namespace ActionKind;
    // Example: Email is {1, 3}, one delay followed by three texts. The Snmp, Outlet and OsEventLog
    // kinds fall to the default, so their messages carry only the header.
    switch (kind) {
    case Broadcast:
        return {2, 0};
    case Paging:
        return {2, 2};
    case Execute:
        return {1, 2};
    case Email:
        return {1, 3};
    case OsShutdown:
    case UpsShutdown:
    case RemoteShutdown:
        return {1, 0};
    default:
        return {0, 0};
    }
}

std::optional<ActionMessage> parseActionMessage(quint32 kind, std::string_view rest)
{
    const ActionLayout layout = layoutOf(kind);
    const int fields = layout.delays + layout.texts;
    FieldReader reader(rest);
    ActionMessage m;
    if (!readHeader(reader, m.event, m.globalKinds, m.eventFlags))
        return std::nullopt;
    // Example: Execute is {1, 2}, so fields is 3. Field 0 becomes a delay, field 1 a text, and
    // field 2 takes the whole remainder, so the last text may hold commas. When a field cannot be
    // read it stays empty and becomes delay 0 or an empty text. Each position is still appended,
    // so the counts always match the layout.
    for (int i = 0; i < fields; ++i) {
        const bool last = i == fields - 1;
        std::string_view field;
        if (last) {
            field = reader.remainder();
        } else if (const auto f = reader.field(FieldReader::LastMayEnd)) {
            field = *f;
        }
        if (i < layout.delays)
            m.settings.delays.append(delayOf(field));
        else
            m.settings.texts.append(textOf(field));
    }
    return m;
}

QByteArray actionSaveMessage(const ActionKindInfo& kind, const ActionMessage& message)
{
    // The header is written in the same order readHeader reads it, and the settings follow delays
    // first, then texts.
    QByteArray text = QByteArray::number(kind.save) + ',' + QByteArray::number(message.event) +
                      ',' + flagText(message.globalKinds) + ',' + flagText(message.eventFlags);
    for (const int delay : message.settings.delays)
        text += ',' + QByteArray::number(delay);
    for (const QString& t : message.settings.texts)
        text += ',' + t.toLatin1();
    return text;
}

std::optional<ActionKindSets> parseKindSets(std::string_view rest)
{
    FieldReader reader(rest);
    const auto global = reader.field();
    const auto available = reader.field(FieldReader::LastMayEnd);
    if (!global || !available)
        return std::nullopt;
    // Globally enabled kinds come first, then the available ones.
    return ActionKindSets{FlagString::read(*global), FlagString::read(*available)};
}

std::optional<EventFlags> parseEventFlags(std::string_view rest)
{
    FieldReader reader(rest);
    const auto index = reader.field();
    const auto f = reader.field(FieldReader::LastMayEnd);
    if (!index || !f || index->empty())
        return std::nullopt;
    return EventFlags{leadingNumber(*index), FlagString::read(*f)};
}

std::optional<OldEngineSettings> OldEngineSettings::parse(std::string_view rest)
{
    const wire::Fields f(rest);
    // Only the index and flag string are required. The fields then run: paging delay, text,
    // broadcast delay and interval, execute delay, set and clear files, and three shutdown delays.
    if (f.count() < 2 || f.at(0).empty())
        return std::nullopt;
    OldEngineSettings s;
    s.event = leadingNumber(f.at(0));
    s.flags = FlagString::read(f.at(1));
    s.pagingDelay = delayOf(f.at(2));
    s.text = textOf(f.at(3));
    s.broadcastDelay = delayOf(f.at(4));
    s.broadcastInterval = delayOf(f.at(5));
    s.executeDelay = delayOf(f.at(6));
    s.setFile = textOf(f.at(7));
    s.clearFile = textOf(f.at(8));
    s.osShutdownDelay = delayOf(f.at(9));
    s.upsShutdownDelay = delayOf(f.at(10));
    s.remoteShutdownDelay = delayOf(f.at(11));
    return s;
}

QByteArray OldEngineSettings::saveMessage() const
{
    auto num = [](int v) { return QByteArray::number(v); };
    // The empty field after the paging delay holds the text's position, so the 517 fields line up
    // with the 515 order.
    return "517," + num(event) + ',' + flagText(this->flags) + ',' + num(pagingDelay) + ",," +
           num(broadcastDelay) + ',' + num(broadcastInterval) + ',' + num(executeDelay) + ',' +
           setFile.toLatin1() + ',' + clearFile.toLatin1() + ',' + num(osShutdownDelay) + ',' +
           num(upsShutdownDelay) + ',' + num(remoteShutdownDelay);
}

ActionSettings OldEngineSettings::settingsOf(quint32 kind) const
{
    using namespace ActionKind;
    switch (kind) {
    case Broadcast:
        // Each kind's settings follow its layoutOf shape. Paging gets a second delay of 0 and two
        // empty texts, as the old message holds one paging delay only.
        return {{broadcastDelay, broadcastInterval}, {}};
    case Paging:
        return {{pagingDelay, 0}, {QString(), QString()}};
    case Execute:
        return {{executeDelay}, {setFile, clearFile}};
    case OsShutdown:
        return {{osShutdownDelay}, {}};
    case UpsShutdown:
        return {{upsShutdownDelay}, {}};
    case RemoteShutdown:
        return {{remoteShutdownDelay}, {}};
    default:
        return {};
    }
}

void OldEngineSettings::take(quint32 kind, bool enabled, const ActionSettings& s)
{
    using namespace ActionKind;
    // The kind's flag follows the Enabled box for every kind. For kinds with no old fields, such
    // as Email, only the flag changes.
    flags = enabled ? (flags | kind) : (flags & ~kind);
    // Settings shorter than the kind's layout read as 0 or empty, and anything Paging holds beyond
    // its first delay is dropped.
    auto delay = [&s](int i) { return i < s.delays.size() ? s.delays[i] : 0; };
    auto text = [&s](int i) { return i < s.texts.size() ? s.texts[i] : QString(); };
    switch (kind) {
    case Broadcast:
        broadcastDelay = delay(0);
        broadcastInterval = delay(1);
        break;
    case Paging:
        pagingDelay = delay(0);
        break;
    case Execute:
        executeDelay = delay(0);
        setFile = text(0);
        clearFile = text(1);
        break;
    case OsShutdown:
        osShutdownDelay = delay(0);
        break;
    case UpsShutdown:
        upsShutdownDelay = delay(0);
        break;
    case RemoteShutdown:
        remoteShutdownDelay = delay(0);
        break;
    default:
        break;
    }
}

OutletEntry parseOutletEntry(std::string_view field)
{
    if (field.size() < 3)
        return {};
    // Example: "+30S" gives action '+', value 30 from the middle part and kind 'S'. A field
    // shorter than three characters gives an entry without an action.
    return {field.front(), leadingNumber(field.substr(1, field.size() - 2)), field.back()};
}

std::optional<OutletReply> parseOutletReply(std::string_view rest, int maxEntries)
{
    FieldReader reader(rest);
    OutletReply r;
    if (!readHeader(reader, r.event, r.globalKinds, r.eventFlags))
        return std::nullopt;
    const auto count = reader.number(FieldReader::LastMayEnd);
    // The count is held to 0..maxEntries, and a missing count gives no entries.
    const int n = std::clamp(count.value_or(0), 0, maxEntries);
    for (int i = 0; i < n && !reader.atEnd(); ++i) {
        const auto field = reader.field(FieldReader::CommaRequired);
        // An entry with no comma after it is taken from the remainder as the final one, and the
        // loop stops there.
        r.entries.append(parseOutletEntry(field ? *field : reader.remainder()));
        if (!field)
            break;
    }
    return r;
}

QByteArray outletEntryField(const OutletEntry& entry)
{
    // An entry without an action is written as an empty field, which keeps the positions of the
    // entries after it.
    if (!entry.hasAction())
        return {};
    return QByteArray(1, entry.action) + QByteArray::number(entry.value) +
           QByteArray(1, entry.kind);
}

bool isWireSafeText(const QString& text)
{
    return !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('|'));
}
