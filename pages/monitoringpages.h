#pragma once

#include <QString>

#include <array>

class EngineConnection;
class QWidget;
struct EventChanges;

// The pages of the Events, Alarms and Contacts tabs, and what the engine link reports
// to whichever of them is current.
namespace MonitoringPages {

constexpr int kEventsTab = 2;
constexpr int kAlarmsTab = 3;
constexpr int kContactsTab = 5;

// The page of one of those tabs inside frame; nothing for other tabs.
QWidget* create(int tab, EngineConnection& link, QWidget* frame);

// Each passes a report on to the current page when it is the one that shows it.
void eventsChanged(QWidget* page, const EventChanges& changes);
void alarmsCleared(QWidget* page);
void contactsChanged(QWidget* page, const std::array<QString, 8>& contacts);

} // namespace MonitoringPages
