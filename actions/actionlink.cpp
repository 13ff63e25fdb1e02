/*
 * Routes the engine's action messages into the shared state and on to whichever Event Manager and
 * Event Summary are registered. The constructor installs one dispatcher handler per message code
 * and records each code, and the destructor removes exactly those. Each handler parses its message
 * and drops it when parsing fails or the event lies outside the event table. Otherwise it stores
 * the kind sets in the session or the flags in the event table, then tells the open views.
 */
#include "actions/actionlink.h"

#include "control/outletconfiguration.h"
#include "enginelink/engineconnection.h"
#include "shell/sessionstate.h"

namespace {
constexpr int kKindSets = 1000;
constexpr int kEventFlags = 1010;
constexpr int kEventFlagsChanged = 510;
constexpr int kOldSettings = 515;
constexpr int kOutletSetSide = 1130;
constexpr int kOutletClearedSide = 1133;
} // namespace

ActionLink::ActionLink(EngineConnection& link, const OutletConfiguration& outlets)
    : m_link(link), m_outlets(outlets)
{
    // Recording the code here is what lets the destructor remove every handler this object
    // installed. Each handler always returns Continue after applying its message.
    auto take = [this](int code, std::function<void(std::string_view)> apply) {
        m_codes.append(code);
        m_link.dispatcher().setHandler(code, [apply](std::string_view rest) {
            apply(rest);
            return MessageDispatcher::Continue;
        });
    };
    take(kKindSets, [this](std::string_view rest) { applySets(rest); });
    take(kEventFlags, [this](std::string_view rest) { applyFlags(rest); });
    take(kEventFlagsChanged, [this](std::string_view rest) { applyFlags(rest); });
    take(kOldSettings, [this](std::string_view rest) { applyOldSettings(rest); });
    take(kOutletSetSide, [this](std::string_view rest) { applyOutletReply(1, rest); });
    take(kOutletClearedSide, [this](std::string_view rest) { applyOutletReply(2, rest); });
    // The Outlet entry's reply code equals kOutletSetSide. That code is taken above with the
    // outlet parser, so registering the generic reply parser for it here would compete for the
    // same code.
    for (const ActionKindInfo& kind : actionKinds()) {
        if (kind.bit == ActionKind::Outlet)
            continue;
        const quint32 bit = kind.bit;
        take(kind.reply, [this, bit](std::string_view rest) { applyReply(bit, rest); });
    }
}

ActionLink::~ActionLink()
{
    for (const int code : m_codes)
        m_link.dispatcher().removeHandler(code);
}

EventTable& ActionLink::events() const
{
    return m_link.events().table();
}

bool ActionLink::storeFlags(int event, quint32 flags)
{
    // A message naming an event outside the table is dropped whole, so no view is told of it.
    if (!events().contains(event))
        return false;
    events().at(event).actionFlags = flags;
    return true;
}

void ActionLink::refreshSummary(int event, bool columns)
{
    if (!m_summary)
        return;
    if (event >= 0)
        m_summary->RefreshRow(event);
    if (columns)
        m_summary->RefreshColumns();
}

void ActionLink::applySets(std::string_view rest)
{
    const auto sets = parseKindSets(rest);
    if (!sets)
        return;
    SessionState& s = session();
    s.globallyEnabledActionKinds = sets->globalKinds;
    s.availableActionKinds = sets->available;
    // A monitor-only session never offers UPS shutdown, whatever the engine reports.
    if (s.monitorOnly)
        s.availableActionKinds &= ~ActionKind::UpsShutdown;
    s.notify(SessionState::Menu);
    // Event -1 refreshes no row, only the columns, since the available kinds decide which columns
    // exist.
    refreshSummary(-1, true);
    if (m_manager)
        m_manager->RefreshSets();
}

void ActionLink::applyFlags(std::string_view rest)
{
    const auto f = parseEventFlags(rest);
    if (!f || !storeFlags(f->event, f->flags))
        return;
    refreshSummary(f->event, false);
    if (m_manager)
        m_manager->RefreshFlags(f->event);
}

void ActionLink::applyReply(quint32 kind, std::string_view rest)
{
    const auto reply = parseActionMessage(kind, rest);
    if (!reply || !storeFlags(reply->event, reply->eventFlags))
        return;
    // The session is updated before the manager hears of the reply, so a page's LoadState reads
    // the new global kinds.
    session().globallyEnabledActionKinds = reply->globalKinds;
    if (m_manager)
        m_manager->ApplyReply(kind, *reply);
    // Columns are refreshed too, because the reply's global kinds may have changed.
    refreshSummary(reply->event, true);
}

void ActionLink::applyOutletReply(int side, std::string_view rest)
{
    const auto reply = parseOutletReply(rest, OutletConfiguration::kMaxOutlets);
    if (!reply || !storeFlags(reply->event, reply->eventFlags))
        return;
    session().globallyEnabledActionKinds = reply->globalKinds;
    if (m_manager)
        m_manager->ApplyOutletReply(side, *reply);
    refreshSummary(reply->event, true);
}

void ActionLink::applyOldSettings(std::string_view rest)
{
    const auto settings = OldEngineSettings::parse(rest);
    if (!settings || !storeFlags(settings->event, settings->flags))
        return;
    // An old engine's settings carry no global kinds, so the session stays untouched and only the
    // row is refreshed.
    if (m_manager)
        m_manager->ApplyOldSettings(*settings);
    refreshSummary(settings->event, false);
}
