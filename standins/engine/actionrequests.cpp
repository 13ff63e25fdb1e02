/*
 * Answers engine messages that ask for or save an event's action settings: the kinds kindByCode
 * knows, the outlet set and clear lists, and the old twelve-field format. A request with a valid
 * event number is answered with that event's settings. A save reads its head, checks that the
 * session may change settings, stores the settings and then the kind's flag bits, persists the
 * event and replies with the settings in force. Refusals are only logged.
 */
#include "standins/engine/actionrequests.h"

#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"

namespace gwserver {

namespace {

// The switch below reaches these only when kindByCode has no kind for the code.
constexpr int kOutletSetRequest = 1131;
constexpr int kOutletSetReply = 1130;
constexpr int kOutletSetSave = 1132;
constexpr int kOutletClearRequest = 1134;
constexpr int kOutletClearReply = 1133;
constexpr int kOutletClearSave = 1135;
constexpr int kOldRequest = 516;
constexpr int kOldReply = 515;
constexpr int kOldSave = 517;

// A save's opening fields: the event, the two flag strings, and the text after them.
struct SaveHead {
    int event = -1;
    QByteArray global;
    QByteArray flags;
    QByteArray settings;
};

std::optional<SaveHead> saveHead(const CEngineCore& core, const QByteArray& rest, bool withGlobal)
{
    const QList<QByteArray> parts = rest.split(',');
    // With the global string a save starts "event,global,flags", without it "event,flags".
    const int needed = withGlobal ? 3 : 2;
    if (parts.size() < needed)
        return std::nullopt;
    bool ok = false;
    SaveHead h;
    h.event = parts[0].toInt(&ok);
    if (!ok || h.event < 0 || h.event >= core.simulation().eventCount())
        return std::nullopt;
    h.global = withGlobal ? parts[1] : QByteArray();
    h.flags = parts[needed - 1];
    // The settings are the raw text after the needed-th ",", commas kept: for "4,G,F,a,b" the
    // position moves to 2, 4, then 6, giving "a,b"; with no field after the flags they stay a null
    // array.
    qsizetype at = 0;
    for (int i = 0; i < needed && at >= 0; ++i)
        at = rest.indexOf(',', at) + 1;
    h.settings = parts.size() > needed ? rest.mid(at) : QByteArray();
    return h;
}

std::optional<int> eventArg(const CEngineCore& core, const QByteArray& rest)
{
    bool ok = false;
    // Whitespace around the number is allowed; anything else, or an event outside the table, gives
    // no event.
    const int e = rest.trimmed().toInt(&ok);
    if (!ok || e < 0 || e >= core.simulation().eventCount())
        return std::nullopt;
    return e;
}

void refuse(const CEngineCore& core, int code, const QString& why, const QByteArray& rest)
{
    // Logs at most 128 bytes of the message; whether a reply follows is up to the caller.
    core.log(QStringLiteral("action save %1 refused: %2 (\"%3\")")
                 .arg(code)
                 .arg(why, QString::fromLatin1(rest.left(128))));
}

// Stores the saved kind's bits of both flag strings; only those, so consoles that edit
// different kinds do not undo each other.
void takeBits(CEngineCore& core, int event, quint32 kinds, const QByteArray& global,
              const QByteArray& flags)
{
    // A null global string leaves the global kinds as they are.
    if (!global.isNull())
        core.setGlobalKinds((core.settings().globalActionKinds & ~kinds) |
                            (parseFlagString(global) & kinds));
    // Example: flags 0xB, kinds 0x2 and parsed 0x4 give (0xB & ~0x2) | (0x4 & 0x2) = 0x9; the
    // message's 0x4 bit is ignored.
    core.setEventFlags(event, (core.simulation().event(event).actionFlags & ~kinds) |
                                  (parseFlagString(flags) & kinds));
}

void onKindRequest(CEngineCore& core, const CActionKindCodes& kind, const QByteArray& rest,
                   QList<QByteArray>& out)
{
    if (const auto e = eventArg(core, rest))
        out.append(core.actionReplyMessage(kind, *e));
}

void onKindSave(CEngineCore& core, const CEngineSession& session, const CActionKindCodes& kind,
                const QByteArray& rest, QList<QByteArray>& out)
{
    const auto head = saveHead(core, rest, true);
    // Without a readable head there is no event to answer about, so nothing is sent.
    if (!head) {
        refuse(core, kind.save, QStringLiteral("no event of the table, or flags missing"), rest);
        return;
    }
    QString error;
    if (session.mayChange()) {
        if (core.actions().takeSettings(kind.kind, head->event, head->settings, &error)) {
            // Bits are taken only once the settings were accepted, so a refused save leaves the
            // event's flags alone.
            takeBits(core, head->event, kind.kind, head->global, head->flags);
            core.saveEventActions(head->event, &session);
        } else {
            refuse(core, kind.save, error, rest);
        }
    } else {
        refuse(core, kind.save, QStringLiteral("the console may not change settings"), rest);
    }
    // Sent after a refusal too, so the console sees the settings in force.
    out.append(core.actionReplyMessage(kind, head->event));
}

void onOutletSave(CEngineCore& core, const CEngineSession& session, bool setSide,
                  const QByteArray& rest, QList<QByteArray>& out)
{
    const int code = setSide ? kOutletSetSave : kOutletClearSave;
    const auto head = saveHead(core, rest, true);
    if (!head) {
        refuse(core, code, QStringLiteral("no event of the table, or flags missing"), rest);
        return;
    }
    // The entry list starts with its ",", which the split above took as a separator.
    const QByteArray list = head->settings.isNull() ? QByteArray() : ',' + head->settings;
    QString error;
    if (!session.mayChange())
        refuse(core, code, QStringLiteral("the console may not change settings"), rest);
    else if (!core.actions().takeOutletList(head->event, setSide, list, &error))
        refuse(core, code, error, rest);
    else {
        takeBits(core, head->event, Kind::Outlet, head->global, head->flags);
        core.saveEventActions(head->event, &session);
    }
    out.append(core.outletReplyMessage(setSide ? kOutletSetReply : kOutletClearReply, head->event));
}

void onOldSave(CEngineCore& core, const CEngineSession& session, const QByteArray& rest,
               QList<QByteArray>& out)
{
    const auto head = saveHead(core, rest, false);
    const QList<QByteArray> f = rest.split(',');
    // The head checks the event; the whole message must also have exactly 12 fields.
    if (!head || f.size() != 12) {
        refuse(core, kOldSave, QStringLiteral("%1 fields where 12 belong").arg(f.size()), rest);
        return;
    }
    if (!session.mayChange()) {
        refuse(core, kOldSave, QStringLiteral("the console may not change settings"), rest);
    } else {
        QString error;
        CEventActionStore& store = core.actions();
        // A copy to restore if any kind fails: the && chain stops at the first failure, whose
        // message error holds, and the kinds taken before it would otherwise stay changed.
        const CEventActionSettings before = store.at(head->event);
        // A reference into the store: the paging save reuses the stored interval and messages, so
        // only its first field changes.
        const CEventActionSettings& now = store.at(head->event);
        const bool ok =
            store.takeSettings(Kind::Broadcast, head->event, f[4] + ',' + f[5], &error) &&
            store.takeSettings(Kind::Paging, head->event,
                               f[2] + ',' + QByteArray::number(now.pagingInterval) + ',' +
                                   now.pagingSetMessage + ',' + now.pagingClearMessage,
                               &error) &&
            store.takeSettings(Kind::Execute, head->event, f[6] + ',' + f[7] + ',' + f[8],
                               &error) &&
            store.takeSettings(Kind::OsShutdown, head->event, f[9], &error) &&
            store.takeSettings(Kind::UpsShutdown, head->event, f[10], &error) &&
            store.takeSettings(Kind::RemoteShutdown, head->event, f[11], &error);
        if (ok) {
            takeBits(core, head->event, Kind::OldEngineKinds, QByteArray(), head->flags);
            core.saveEventActions(head->event, &session);
        } else {
            store.at(head->event) = before;
            refuse(core, kOldSave, error, rest);
        }
    }
    out.append(core.oldSettingsMessage(head->event));
}

} // namespace

bool handleActionMessage(CEngineCore& core, const CEngineSession& session, int code,
                         const QByteArray& rest, QList<QByteArray>& out)
{
    if (const CActionKindCodes* kind = kindByCode(code)) {
        // A kind's request code asks for its settings; any other code kindByCode maps to that kind
        // is taken as its save.
        if (code == kind->request)
            onKindRequest(core, *kind, rest, out);
        else
            onKindSave(core, session, *kind, rest, out);
        return true;
    }
    switch (code) {
    case kOutletSetRequest:
    case kOutletClearRequest:
        if (const auto e = eventArg(core, rest))
            out.append(core.outletReplyMessage(
                code == kOutletSetRequest ? kOutletSetReply : kOutletClearReply, *e));
        // Handled codes return true even when nothing is sent.
        return true;
    case kOutletSetSave:
    case kOutletClearSave:
        onOutletSave(core, session, code == kOutletSetSave, rest, out);
        return true;
    case kOldRequest:
        if (const auto e = eventArg(core, rest))
            out.append(core.oldSettingsMessage(*e));
        return true;
    case kOldSave:
        onOldSave(core, session, rest, out);
        return true;
    default:
        // Codes outside the action messages are left to the caller.
        return false;
    }
}

} // namespace gwserver
