#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <string_view>

// Event categories as the engine numbers them.
enum EventCategory : qint16 {
    kCategoryInformation = 0,
    kCategoryCritical = 1,
    kCategoryPower = 2,
    kCategoryThreshold = 3,
};

// The translated name of a category; the translation of the empty text for others.
QString CategoryName(int category);

// One event as the engine defines it, with its current state.
struct EventDefinition {
    static constexpr qint32 kSet = 1;
    static constexpr qint32 kCleared = 0;

    QString setMessage;
    QString clearedMessage;
    quint32 actionFlags = 0; // bit k: action kind k is enabled for this event
    qint16 category = kCategoryInformation;
    qint32 setColour = 0;
    qint32 clearedColour = 0;
    qint16 spare = 0; // kept as the engine sent it, never shown
    qint32 state = kCleared;

    bool isSet() const { return state == kSet; }
    bool isCleared() const { return state == kCleared; }
};

// The engine's event definitions, indexed from 0, rebuilt by every event table message.
class EventTable {
public:
    static constexpr int kMaxEvents = 30;

    // 401: starts from an empty table and stores each complete definition at its index.
    // A definition whose first eight fields are not each followed by "," ends the reading
    // and is not stored; one whose index is not a number in the table is skipped.
    void applyTable(std::string_view rest);
    // 402's state for event e; false (nothing stored) for an event outside the table.
    bool setState(int e, qint32 state);

    int count() const { return m_count; }
    bool contains(int e) const { return e >= 0 && e < m_count; }
    // Event e; e must be within the table.
    const EventDefinition& at(int e) const { return m_events[size_t(e)]; }
    EventDefinition& at(int e) { return m_events[size_t(e)]; }

private:
    std::array<EventDefinition, kMaxEvents> m_events;
    int m_count = 0;
};
