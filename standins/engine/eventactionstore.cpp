/*
 * Keeps each event's action settings (delays, texts and outlet entries) and converts them between
 * the settings file and the comma-separated texts of replies and saves. load fills the map from
 * the [Event<N>] sections, and addTo writes one event's section back through a caller's batch.
 * settingsText and outletText build reply texts, while takeSettings and takeOutletList check a
 * save's text and store it only when every field passes. The key tables and layoutOf hold member
 * pointers, so file keys and wire fields reach the same fields of CEventActionSettings.
 */
#include "standins/engine/eventactionstore.h"

#include "platform/profile/profilefile.h"

#include <QRegularExpression>

namespace gwserver {

namespace {

// Pairs a file key with the integer field it fills, so load and addTo walk one table instead of
// naming each field twice.
struct IntKey {
    const char* key;
    int CEventActionSettings::*member;
};
struct TextKey {
    const char* key;
    QByteArray CEventActionSettings::*member;
};

// Every delay and interval field appears here once; load and addTo both iterate this table, so a
// field left out would be neither read nor written.
constexpr IntKey kIntKeys[] = {
    {"BroadcastDelay", &CEventActionSettings::broadcastDelay},
    {"BroadcastInterval", &CEventActionSettings::broadcastInterval},
    {"PagingDelay", &CEventActionSettings::pagingDelay},
    {"PagingInterval", &CEventActionSettings::pagingInterval},
    {"ExecuteDelay", &CEventActionSettings::executeDelay},
    {"EmailDelay", &CEventActionSettings::emailDelay},
    {"OsShutdownDelay", &CEventActionSettings::osShutdownDelay},
    {"UpsShutdownDelay", &CEventActionSettings::upsShutdownDelay},
    {"RemoteShutdownDelay", &CEventActionSettings::remoteShutdownDelay},
};
constexpr TextKey kTextKeys[] = {
    {"PagingSetMessage", &CEventActionSettings::pagingSetMessage},
    {"PagingClearMessage", &CEventActionSettings::pagingClearMessage},
    {"ExecuteSetFile", &CEventActionSettings::executeSetFile},
    {"ExecuteClearFile", &CEventActionSettings::executeClearFile},
    {"EmailRecipient", &CEventActionSettings::emailRecipient},
    {"EmailSetMessage", &CEventActionSettings::emailSetMessage},
    {"EmailClearMessage", &CEventActionSettings::emailClearMessage},
};

// Each kind's settings in wire order: the delays, then the texts.
struct Layout {
    QList<int CEventActionSettings::*> delays;
    QList<QByteArray CEventActionSettings::*> texts;
};

// The fields of a kind's wire text, in order: Paging gives
// "delay,interval,setMessage,clearMessage". Kinds not listed here, such as Snmp and OsEventLog,
// get an empty layout, so their text holds no fields; the counts match the delays and texts
// columns of actionKindCodes.
Layout layoutOf(quint32 kind)
{
    using S = CEventActionSettings;
    switch (kind) {
    case Kind::Broadcast:
        return {{&S::broadcastDelay, &S::broadcastInterval}, {}};
    case Kind::Paging:
        return {{&S::pagingDelay, &S::pagingInterval},
                {&S::pagingSetMessage, &S::pagingClearMessage}};
    case Kind::Execute:
        return {{&S::executeDelay}, {&S::executeSetFile, &S::executeClearFile}};
    case Kind::Email:
        return {{&S::emailDelay}, {&S::emailRecipient, &S::emailSetMessage, &S::emailClearMessage}};
    case Kind::OsShutdown:
        return {{&S::osShutdownDelay}, {}};
    case Kind::UpsShutdown:
        return {{&S::upsShutdownDelay}, {}};
    case Kind::RemoteShutdown:
        return {{&S::remoteShutdownDelay}, {}};
    default:
        return {};
    }
}

// Accepts only one to six decimal digits, with no sign or spaces, and then at most kMaxDelay
// (43200): "43200" passes, while "43201", "-5" and "" give nothing.
std::optional<int> delayOf(const QByteArray& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
    if (!digits.match(QString::fromLatin1(text)).hasMatch())
        return std::nullopt;
    const int v = text.toInt();
    if (v > CEventActionStore::kMaxDelay)
        return std::nullopt;
    return v;
}

// An entry is either empty or a sign, one to five digits and S or %, such as "+120S" or "-25%";
// "120S" without a sign fails.
bool isEntryField(const QByteArray& field)
{
    static const QRegularExpression entry(QStringLiteral("^([+-]\\d{1,5}[S%])?$"));
    return entry.match(QString::fromLatin1(field)).hasMatch();
}

// An empty text gives no entries, because splitting it would give one empty field. Fields past
// kMaxOutletEntries are dropped, and a malformed field becomes an empty entry rather than being
// removed, so the later entries keep their positions.
QList<QByteArray> entriesOf(const QString& text)
{
    QList<QByteArray> entries;
    if (text.isEmpty())
        return entries;
    for (const QString& field :
         text.split(QLatin1Char(',')).mid(0, CEventActionStore::kMaxOutletEntries))
        entries.append(isEntryField(field.toLatin1()) ? field.toLatin1() : QByteArray());
    return entries;
}

QString eventSection(int event)
{
    return QStringLiteral("Event%1").arg(event);
}

} // namespace

// Columns: kind, request, reply and save codes, then how many delays and texts follow the flag
// strings; Broadcast is requested with 1021, answered with 1020 and saved with 1022.
const QList<CActionKindCodes>& actionKindCodes()
{
    static const QList<CActionKindCodes> table = {
        {Kind::Broadcast, 1021, 1020, 1022, 2, 0},   {Kind::OsShutdown, 1031, 1030, 1032, 1, 0},
        {Kind::UpsShutdown, 1041, 1040, 1042, 1, 0}, {Kind::RemoteShutdown, 1051, 1050, 1052, 1, 0},
        {Kind::Execute, 1061, 1060, 1062, 1, 2},     {Kind::Snmp, 1071, 1070, 1072, 0, 0},
        {Kind::Email, 1081, 1080, 1082, 1, 3},       {Kind::OsEventLog, 1091, 1090, 1092, 0, 0},
        {Kind::Paging, 1101, 1100, 1102, 2, 2},
    };
    return table;
}

// Matches request and save codes only, never reply codes; the returned pointer points into the
// static table, so it stays valid.
const CActionKindCodes* kindByCode(int code)
{
    for (const CActionKindCodes& k : actionKindCodes()) {
        if (k.request == code || k.save == code)
            return &k;
    }
    return nullptr;
}

void CEventActionStore::load(const QString& path, int eventCount)
{
    // Cleared first, so an empty path leaves no events, and every event then reads as the defaults
    // through at().
    m_events.clear();
    if (path.isEmpty())
        return;
    const platform::ProfileFile file(path);
    for (int e = 0; e < eventCount; ++e) {
        CEventActionSettings s;
        const QString section = eventSection(e);
        for (const IntKey& k : kIntKeys)
            s.*k.member = std::clamp(file.readInt(section, QLatin1String(k.key), 0), 0, kMaxDelay);
        for (const TextKey& k : kTextKeys)
            s.*k.member = file.readString(section, QLatin1String(k.key), {}, kMaxText + 1)
                              .toLatin1()
                              .left(kMaxText)
                              .replace(',', ' ')
                              .replace('|', ' ');
        s.outletSet = entriesOf(file.readString(section, QStringLiteral("OutletSet")));
        s.outletClear = entriesOf(file.readString(section, QStringLiteral("OutletClear")));
        m_events.insert(e, s);
    }
}

void CEventActionStore::addTo(platform::ProfileFile::Batch& batch, int event) const
{
    const CEventActionSettings& s = at(event);
    const QString section = eventSection(event);
    // The section is removed first so that it is written whole; every key is set even when it is
    // zero or empty.
    batch.removeSection(section);
    for (const IntKey& k : kIntKeys)
        batch.setString(section, QLatin1String(k.key), QString::number(s.*k.member));
    for (const TextKey& k : kTextKeys)
        batch.setString(section, QLatin1String(k.key), QString::fromLatin1(s.*k.member));
    batch.setString(section, QStringLiteral("OutletSet"),
                    QString::fromLatin1(s.outletSet.join(',')));
    batch.setString(section, QStringLiteral("OutletClear"),
                    QString::fromLatin1(s.outletClear.join(',')));
}

const CEventActionSettings& CEventActionStore::at(int event) const
{
    // An unknown event yields one shared default value instead of inserting into the map; the
    // non-const at() inserts through operator[].
    static const CEventActionSettings none;
    const auto it = m_events.constFind(event);
    return it == m_events.cend() ? none : *it;
}

// Delays come first, then texts: Execute with delay 30 and files "a.bat" and "b.bat" gives
// "30,a.bat,b.bat". A kind with an empty layout gives an empty text.
QByteArray CEventActionStore::settingsText(quint32 kind, int event) const
{
    const Layout layout = layoutOf(kind);
    const CEventActionSettings& s = at(event);
    QList<QByteArray> fields;
    for (const auto member : layout.delays)
        fields.append(QByteArray::number(s.*member));
    for (const auto member : layout.texts)
        fields.append(s.*member);
    return fields.join(',');
}

bool CEventActionStore::takeSettings(quint32 kind, int event, const QByteArray& text,
                                     QString* error)
{
    const Layout layout = layoutOf(kind);
    const qsizetype count = layout.delays.size() + layout.texts.size();
    // When the kind has no fields, the text is not split, so any text passes; otherwise an empty
    // text still splits into one field, and Broadcast's "10,20" gives the two it needs.
    const QList<QByteArray> fields = count == 0 ? QList<QByteArray>() : text.split(',');
    if (fields.size() != count) {
        *error = QStringLiteral("%1 settings fields where %2 belong").arg(fields.size()).arg(count);
        return false;
    }
    // Works on a copy that is stored only after every field passes, so a refused save leaves the
    // event unchanged.
    CEventActionSettings s = at(event);
    for (int i = 0; i < layout.delays.size(); ++i) {
        const auto delay = delayOf(fields[i]);
        if (!delay) {
            *error = QStringLiteral("delay \"%1\"").arg(QString::fromLatin1(fields[i].left(32)));
            return false;
        }
        s.*layout.delays[i] = *delay;
    }
    for (int i = 0; i < layout.texts.size(); ++i) {
        // Texts sit after the delays in the field list, so their index is offset by the number of
        // delays.
        const QByteArray& t = fields[layout.delays.size() + i];
        if (t.size() > kMaxText) {
            *error = QStringLiteral("a text of %1 characters").arg(t.size());
            return false;
        }
        s.*layout.texts[i] = t;
    }
    m_events.insert(event, s);
    return true;
}

QByteArray CEventActionStore::outletText(int event, bool setSide) const
{
    const QList<QByteArray>& entries = setSide ? at(event).outletSet : at(event).outletClear;
    // The count comes first, then each entry: entries "+120S" and "" give "2,+120S,".
    QByteArray text = QByteArray::number(entries.size());
    for (const QByteArray& e : entries)
        text += ',' + e;
    return text;
}

bool CEventActionStore::takeOutletList(int event, bool setSide, const QByteArray& list,
                                       QString* error)
{
    QList<QByteArray> entries;
    // An empty list clears the side; otherwise the list needs a leading comma: ",+120S,-25%" gives
    // two entries, and "," alone gives one empty entry, which isEntryField accepts.
    if (!list.isEmpty()) {
        if (!list.startsWith(',')) {
            *error = QStringLiteral("the entry list does not start with \",\"");
            return false;
        }
        entries = list.mid(1).split(',');
    }
    // A save with more than kMaxOutletEntries entries is refused, whereas load truncates the same
    // case.
    if (entries.size() > kMaxOutletEntries) {
        *error = QStringLiteral("%1 outlet entries").arg(entries.size());
        return false;
    }
    for (const QByteArray& e : entries) {
        if (!isEntryField(e)) {
            *error = QStringLiteral("outlet entry \"%1\"").arg(QString::fromLatin1(e.left(32)));
            return false;
        }
    }
    CEventActionSettings s = at(event);
    (setSide ? s.outletSet : s.outletClear) = entries;
    m_events.insert(event, s);
    return true;
}

} // namespace gwserver
