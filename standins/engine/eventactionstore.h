#pragma once

#include "platform/profile/profilefile.h"
#include "wire/actionkind.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace gwserver {

// Action kinds as bits of the sets and flag strings.
namespace Kind {
using namespace ::ActionKind;
// The kinds an old engine's save (517) carries.
constexpr quint32 OldEngineKinds =
    Broadcast | Paging | Execute | OsShutdown | UpsShutdown | RemoteShutdown;
} // namespace Kind

// One event's settings of every kind, kept in the section "[Event<N>]".
struct CEventActionSettings {
    int broadcastDelay = 0;
    int broadcastInterval = 0;
    int pagingDelay = 0;
    int pagingInterval = 0;
    QByteArray pagingSetMessage;
    QByteArray pagingClearMessage;
    int executeDelay = 0;
    QByteArray executeSetFile;
    QByteArray executeClearFile;
    int emailDelay = 0;
    QByteArray emailRecipient;
    QByteArray emailSetMessage;
    QByteArray emailClearMessage;
    int osShutdownDelay = 0;
    int upsShutdownDelay = 0;
    int remoteShutdownDelay = 0;
    QList<QByteArray> outletSet; // entry fields as on the wire ("+120S", "-25%", "")
    QList<QByteArray> outletClear;
};

// A kind's request, reply and save codes; the settings that follow the two flag strings
// are described by how many delays and texts they hold.
struct CActionKindCodes {
    quint32 kind;
    int request;
    int reply;
    int save;
    int delays;
    int texts;
};
const QList<CActionKindCodes>& actionKindCodes();
const CActionKindCodes* kindByCode(int code); // by request or save code

// The events' action settings: read from the settings file at start, each save written
// back as the event's whole section.
class CEventActionStore {
public:
    static constexpr int kMaxDelay = 12 * 3600;
    static constexpr int kMaxText = 256;
    static constexpr int kMaxOutletEntries = 64;

    void load(const QString& path, int eventCount);
    // The event's section as a whole, written by the caller's batch.
    void addTo(platform::ProfileFile::Batch& batch, int event) const;

    CEventActionSettings& at(int event) { return m_events[event]; }
    const CEventActionSettings& at(int event) const;

    // The kind's settings as they follow the flag strings in its reply.
    QByteArray settingsText(quint32 kind, int event) const;
    // Takes a save's settings (the text after the two flag strings); false, with the
    // reason, when they are malformed (then nothing is changed).
    bool takeSettings(quint32 kind, int event, const QByteArray& text, QString* error);
    // Outlet entries of one side: "n,e1,...", and a save's list (",e1,e2,...").
    QByteArray outletText(int event, bool setSide) const;
    bool takeOutletList(int event, bool setSide, const QByteArray& list, QString* error);

private:
    QMap<int, CEventActionSettings> m_events;
};

} // namespace gwserver
