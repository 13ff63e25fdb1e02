/*
 * Builds the monitoring tab pages and routes engine reports to them. Each notifier casts the
 * current page and acts only when it has the matching type, so a report that reaches another tab's
 * page does nothing.
 */
#include "pages/monitoringpages.h"

#include "enginelink/engineconnection.h"
#include "pages/alarmspage.h"
#include "pages/contactspage.h"
#include "pages/eventspage.h"

namespace MonitoringPages {

QWidget* create(int tab, EngineConnection& link, QWidget* frame)
{
    switch (tab) {
    case kEventsTab:
        return new CEventsPage(link.events(), frame);
    case kAlarmsTab:
        return new CAlarmsPage(link.events(), frame);
    case kContactsTab:
        return new CContactsPage(frame);
    default:
        return nullptr;
    }
}

void eventsChanged(QWidget* page, const EventChanges& changes)
{
    // Only an added alarm changes the alarms page; whether an alarm was also dropped decides which
    // of the two newest positions the row takes.
    if (auto* alarms = qobject_cast<CAlarmsPage*>(page); alarms && changes.alarmAdded)
        alarms->AddAlarmRow(changes.alarmDropped ? CAlarmsPage::kNewestAfterDrop
                                                 : CAlarmsPage::kNewest);
    if (auto* events = qobject_cast<CEventsPage*>(page)) {
        // A changed table reloads the whole events list; otherwise only the one reported event row
        // is refreshed.
        if (changes.tableChanged)
            events->tableChanged();
        else
            events->RefreshEventRow(changes.event);
    }
}

void alarmsCleared(QWidget* page)
{
    if (auto* alarms = qobject_cast<CAlarmsPage*>(page))
        alarms->alarmsCleared();
}

void contactsChanged(QWidget* page, const std::array<QString, 8>& contacts)
{
    if (auto* contactsPage = qobject_cast<CContactsPage*>(page))
        contactsPage->contactsChanged(contacts);
}

} // namespace MonitoringPages
