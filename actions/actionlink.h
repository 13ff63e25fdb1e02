#pragma once

#include "actions/actionmessages.h"

#include <QObject>

class EngineConnection;
class EventTable;
class OutletConfiguration;

// What the open Event Manager is told of the engine's action messages.
class EventManagerView {
public:
    virtual ~EventManagerView() = default;
    // An action reply (the shared state holds its flag strings already).
    virtual void ApplyReply(quint32 kind, const ActionMessage& reply) = 0;
    // 1130 (side 1) or 1133 (side 2).
    virtual void ApplyOutletReply(int side, const OutletReply& reply) = 0;
    // 510 or 1010 for an event.
    virtual void RefreshFlags(int event) = 0;
    // 1000.
    virtual void RefreshSets() = 0;
    // 515 of an old engine.
    virtual void ApplyOldSettings(const OldEngineSettings& settings) = 0;
};

// What the open Event Summary is told.
class EventSummaryView {
public:
    virtual ~EventSummaryView() = default;
    virtual void RefreshRow(int event) = 0;
    virtual void RefreshColumns() = 0;
};

// The console's event actions: it takes over the action messages for the life of the
// link, keeps what they say in the shared state (the kind sets in the session, the
// flags in the event table) and tells the Event Manager and Event Summary that are open.
class ActionLink : public QObject {
    Q_OBJECT
public:
    ActionLink(EngineConnection& link, const OutletConfiguration& outlets);
    ~ActionLink() override;

    EventTable& events() const;
    const OutletConfiguration& outlets() const { return m_outlets; }

    // The open dialogs register while they live (nullptr unregisters).
    void setEventManager(EventManagerView* view) { m_manager = view; }
    void setEventSummary(EventSummaryView* view) { m_summary = view; }
    EventManagerView* eventManager() const { return m_manager; }
    EventSummaryView* eventSummary() const { return m_summary; }
    // The open summary shows an event's row again (event -1: none) and, when asked, the
    // columns: the console changed the shared state itself.
    void refreshSummary(int event, bool columns);

private:
    void applySets(std::string_view rest);
    void applyFlags(std::string_view rest);
    void applyReply(quint32 kind, std::string_view rest);
    void applyOutletReply(int side, std::string_view rest);
    void applyOldSettings(std::string_view rest);
    // Stores an event's flags; false for an event outside the table.
    bool storeFlags(int event, quint32 flags);

    EngineConnection& m_link;
    const OutletConfiguration& m_outlets;
    EventManagerView* m_manager = nullptr;
    EventSummaryView* m_summary = nullptr;
    QList<int> m_codes;
};
