// The Events, Alarms and Contacts pages against the event data and the engine link.
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "pages/alarmspage.h"
#include "pages/contactspage.h"
#include "pages/eventrows.h"
#include "pages/eventspage.h"
#include "pages/monitoringpages.h"
#include "shell/consolesettings.h"
#include "shell/dialogcontrols.h"
#include "shell/sessionstate.h"
#include "tests/support/listfit.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scriptedengine.h"
#include "tests/support/waitfor.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The frame a page is shown in, and the event data of one engine.
class Pages : public ::testing::Test {
protected:
    // The one-variable definition and two-row event table give the pages known texts to read back.
    // The frame size fixes the list width that the column tests compare against.
    void SetUp() override
    {
        frame.resize(662, 402); // a client area of 660 x 400
        model.applyDefinitions("0,Input Voltage,Input,1,1,1,V,229.9,3", 2);
        events.applyTable("0,Utility Power Failure,Utility Power Restored,2,1,3,0,1,0,"
                          "1,Low Battery,Battery Normal,1,2,4,0,1,0");
    }
    // n alarms, every third a threshold crossing.
    void addAlarms(int n)
    {
        // Indices 0, 3, 6 and so on add a threshold crossing whose text and value are the running
        // count, so the first gives "0 V" and 0. The other indices set event 0 on odd i and clear
        // it on even i.
        for (int i = 0; i < n; ++i) {
            if (i % 3 == 0)
                events.applyCrossing("0," + std::to_string(added) + " V," + std::to_string(added));
            else
                events.applyChange(i % 2 ? "0,1" : "0,0");
            // added runs across calls, so a second call continues the crossing numbers where the
            // first stopped.
            ++added;
        }
    }
    // Collects column c of every row in the list's current contents, top row first.
    QStringList column(const CListCtrlExt* list, int c) const
    {
        QStringList texts;
        for (const CListRow& row : list->contents().rows)
            texts << row.text(c);
        return texts;
    }

    QWidget frame;
    UpsDataModel model;
    // events is built over model, so it must be declared after it; its changes move
    // model.status.newAlarmIndicator.
    EventData events{model};
    int added = 0;
};

TEST_F(Pages, AlarmsOpenNewestFirstAndSeeTheNewAlarms)
{
    // One change and one crossing raise the new-alarm indicator to 1 before any page exists.
    events.applyChange("0,1");
    events.applyCrossing("0,250 V,250");
    ASSERT_EQ(model.status.newAlarmIndicator, 1);
    // Constructing the Alarms page counts as seeing the alarms and resets the indicator.
    CAlarmsPage page(events, &frame);
    EXPECT_EQ(model.status.newAlarmIndicator, 0) << "opening sees the alarms";
    EXPECT_TRUE(page.showThresholdEvents());
    EXPECT_TRUE(controlById<QCheckBox>(&page, 1016)->isChecked());
    // Newest first: the later crossing sits above the earlier failure, and the failure row carries
    // image 1.
    EXPECT_EQ(column(page.list(), 3),
              QStringList({"Input Voltage = 250 V", "Utility Power Failure"}));
    EXPECT_EQ(page.list()->contents().rows.value(1).image, 1);

    // An alarm that arrives while the page is open goes on top, and the indicator stays 0.
    MonitoringPages::eventsChanged(&page, events.applyChange("0,0"));
    EXPECT_EQ(column(page.list(), 3).value(0), "Utility Power Restored");
    EXPECT_EQ(model.status.newAlarmIndicator, 0) << "seen as it comes";
}

TEST_F(Pages, AlarmColumnsFitTheListAndTheScrollBarIsTakenOnce)
{
    CAlarmsPage page(events, &frame);
    // The client width is the list width less its frame on both sides; alarmColumns splits that
    // width given the date and time column widths.
    const int client = page.list()->width() - 2 * page.list()->frameWidth();
    const EventRows::AlarmColumns expected =
        EventRows::alarmColumns(client, page.list()->columnWidth(1), page.list()->columnWidth(2));
    EXPECT_GT(client, 600);
    const QFontMetrics metrics(page.list()->font());
    EXPECT_GT(page.list()->columnWidth(1), metrics.horizontalAdvance("12/28/2026"));
    EXPECT_EQ(page.list()->columnWidth(3), expected.events);
    EXPECT_EQ(page.list()->columnWidth(4), expected.category);

    // Forty alarms bring a vertical scroll bar, and the category column gives up 16 pixels for it
    // once, not once per added row.
    for (int i = 0; i < 40; ++i)
        MonitoringPages::eventsChanged(&page, events.applyChange(i % 2 ? "0,1" : "0,0"));
    EXPECT_EQ(page.list()->rowCount(), 40);
    EXPECT_EQ(page.list()->columnWidth(4), expected.category - 16);

    // Clearing all alarms empties both the list and the event data, and the category column gets
    // its 16 pixels back.
    controlById<QPushButton>(&page, CAlarmsPage::kClearAllAlarmsId)->click();
    EXPECT_EQ(page.list()->rowCount(), 0);
    EXPECT_EQ(events.alarms().count(), 0);
    EXPECT_EQ(page.list()->columnWidth(4), expected.category);
}

TEST_F(Pages, AlarmDatesAndTimesShowWholeInEveryDisplayFormat)
{
    // session() is shared state, so the display settings are saved before the loop and restored
    // after it.
    const DisplaySettings saved = session().display;
    for (const gwtest::LongDateTime& c : gwtest::kLongDateTimes) {
        SCOPED_TRACE(c.date);
        session().display.dateFormat = c.dateFormat;
        session().display.use24Hour = c.use24Hour;
        // A new page is built for each format, so its columns are sized for that format's longest
        // date and time.
        CAlarmsPage page(events, &frame);
        EXPECT_TRUE(gwtest::showsWhole(*page.list(), 1, c.date));
        EXPECT_TRUE(gwtest::showsWhole(*page.list(), 2, c.time));
    }
    session().display = saved;
}

TEST_F(Pages, HiddenCrossingsAreKeptAndComeBack)
{
    // Of nine alarms, indices 0, 3 and 6 are crossings, so hiding crossings leaves 6 rows.
    addAlarms(9);
    CAlarmsPage page(events, &frame);
    QCheckBox* box = controlById<QCheckBox>(&page, CAlarmsPage::kShowThresholdEventsId);
    box->click();
    EXPECT_FALSE(page.showThresholdEvents());
    EXPECT_EQ(page.list()->rowCount(), 6);
    // A crossing that arrives while crossings are hidden adds no row but is kept in the data,
    // bringing the count to 10.
    MonitoringPages::eventsChanged(&page, events.applyCrossing("0,1 V,1"));
    EXPECT_EQ(page.list()->rowCount(), 6);
    EXPECT_EQ(events.alarms().count(), 10);
    // Showing crossings again rebuilds from all 10 alarms: the new crossing tops the list with its
    // category text, and crossing 0 is at the bottom.
    box->click();
    EXPECT_EQ(page.list()->rowCount(), 10);
    EXPECT_EQ(column(page.list(), 4).value(0), "Crossed Threshold (1.00)");
    EXPECT_EQ(column(page.list(), 3).value(9), "Input Voltage = 0 V") << "oldest at the bottom";
}

TEST_F(Pages, DropsTakeOnlyTheRowOfTheDroppedAlarm)
{
    // Each case fills the alarm list to kMaxAlarms with the case's alarm as the oldest, then adds
    // one more so that the oldest is dropped.
    struct Case {
        const char* name;
        bool show;
        const char* oldest; // the alarm to be dropped
        bool oldestIsCrossing;
    };
    for (const Case& c : {Case{"shown crossing", true, "0,9 V,9", true},
                          Case{"hidden crossing", false, "0,9 V,9", true},
                          Case{"shown event", false, "1,1", false}}) {
        events.clearAlarms();
        if (c.oldestIsCrossing)
            events.applyCrossing(c.oldest);
        else
            events.applyChange(c.oldest);
        for (int i = 1; i < AlarmList::kMaxAlarms; ++i)
            events.applyChange(i % 2 ? "0,1" : "0,0");
        CAlarmsPage page(events, &frame);
        if (!c.show)
            controlById<QCheckBox>(&page, CAlarmsPage::kShowThresholdEventsId)->click();
        // The extra change pushes the count past kMaxAlarms, so changes reports alarmDropped.
        const EventChanges changes = events.applyChange("0,0");
        ASSERT_TRUE(changes.alarmDropped);
        MonitoringPages::eventsChanged(&page, changes);
        // 256 rows must remain in every case, so only the dropped alarm's own row may go. A hidden
        // crossing has no row, so no shown row is removed. The oldest remaining alarm is i = 1,
        // which set event 0 to its failure text.
        EXPECT_EQ(page.list()->rowCount(), 256) << c.name;
        EXPECT_EQ(column(page.list(), 3).value(255), "Utility Power Failure") << c.name;
        EXPECT_EQ(column(page.list(), 3).value(0), "Utility Power Restored") << c.name;
    }
}

TEST_F(Pages, RegistrationEmptiesTheOpenAlarmsPage)
{
    addAlarms(3);
    CAlarmsPage page(events, &frame);
    events.clearAlarms();
    MonitoringPages::alarmsCleared(&page);
    EXPECT_EQ(page.list()->rowCount(), 0);
}

TEST_F(Pages, EventRowsFollowTheirEvents)
{
    // With event 1 set and event 0 left alone, row 0 shows event 0's cleared text with image 3 and
    // row 1 shows Low Battery with image 2.
    events.applyChange("1,1");
    CEventsPage page(events, &frame);
    ASSERT_EQ(page.list()->rowCount(), 2);
    EXPECT_EQ(column(page.list(), 1), QStringList({"Utility Power Restored", "Low Battery"}));
    EXPECT_EQ(column(page.list(), 2), QStringList({"Power", "Critical"}));
    EXPECT_EQ(page.list()->contents().rows.value(0).image, 3) << "cleared colour";
    EXPECT_EQ(page.list()->contents().rows.value(1).image, 2) << "set colour";

    MonitoringPages::eventsChanged(&page, events.applyChange("0,1"));
    EXPECT_EQ(column(page.list(), 1).value(0), "Utility Power Failure");
    EXPECT_EQ(page.list()->contents().rows.value(0).image, 1);
    // A state of 7 is neither set nor cleared, so the row shows no text and image 0.
    MonitoringPages::eventsChanged(&page, events.applyChange("1,7"));
    EXPECT_EQ(column(page.list(), 1).value(1), "");
    EXPECT_EQ(page.list()->contents().rows.value(1).image, 0) << "not known";
    // Rows 2 and -1 lie outside the two events; these calls have no checks after them.
    page.RefreshEventRow(2);
    page.RefreshEventRow(-1);

    const int client = page.list()->width() - 2 * page.list()->frameWidth();
    EXPECT_EQ(page.list()->columnWidth(2), EventRows::eventColumns(client).category);
    // Twenty events in category C make the list scroll, so the category column again loses 16
    // pixels.
    std::string table;
    for (int e = 0; e < 20; ++e)
        table += std::to_string(e) + ",E" + std::to_string(e) + ",C,0,1,3,0,1,0,";
    // applyTable replaces the two-row table, and eventsChanged rebuilds the list to 20 rows.
    MonitoringPages::eventsChanged(&page, events.applyTable(table));
    EXPECT_EQ(page.list()->rowCount(), 20);
    EXPECT_EQ(column(page.list(), 1).value(19), "C");
    EXPECT_EQ(page.list()->columnWidth(2), EventRows::eventColumns(client).category - 16);
}

// Contacts over a real link: what is asked on opening and what the replies do.
class ContactsOverTheLink : public ::testing::Test {
protected:
    // Connects a real EngineConnection over loopback to a ScriptedEngine and sends contactsChanged
    // to whatever page points at. It then waits for the handshake: one 100 is counted, 101 is
    // replied, and then one 312 is counted.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session().socketMode = 1;
        EngineConnection::Timing timing;
        // An hour-long keep-alive period keeps keep-alive traffic out of the counted messages.
        timing.keepAlivePeriodMs = 3600 * 1000;
        link = std::make_unique<EngineConnection>(model, settings, timing);
        QObject::connect(link.get(), &EngineConnection::contactsChanged,
                         [this] { MonitoringPages::contactsChanged(page, model.contacts); });
        ASSERT_TRUE(link->connectTo("127.0.0.1", engine.serverPort()));
        ASSERT_TRUE(gwtest::waitFor([&] { return engine.count(100) == 1; }));
        engine.send("101,11,0,0,0,0,0");
        ASSERT_TRUE(gwtest::waitFor([&] { return engine.count(312) == 1; }));
    }
    void TearDown() override
    {
        // page goes before the link, and engineLevel is put back to 2 because a test lowers it.
        delete page;
        link.reset();
        session().engineLevel = 2;
    }
    QStringList fields() const
    {
        QStringList texts;
        // Reads the eight line edits in the order of kFieldIds.
        for (const int id : CContactsPage::kFieldIds)
            texts << controlById<QLineEdit>(page, id)->text();
        return texts;
    }

    QTemporaryDir dir;
    ConsoleSettings settings{dir.filePath("gwclient.ini")};
    UpsDataModel model;
    gwtest::ScriptedEngine engine;
    std::unique_ptr<EngineConnection> link;
    QWidget* page = nullptr;
};

TEST_F(ContactsOverTheLink, OpeningAsksEnginesThatKeepContacts)
{
    // Creating the Contacts tab sends a second 312 and shows empty, read-only fields until a 313
    // reply arrives.
    page = MonitoringPages::create(MonitoringPages::kContactsTab, *link, nullptr);
    ASSERT_TRUE(gwtest::waitFor([&] { return engine.count(312) == 2; }));
    EXPECT_EQ(fields(), QStringList(8, QString())) << "empty until the reply";
    for (const int id : CContactsPage::kFieldIds)
        EXPECT_TRUE(controlById<QLineEdit>(page, id)->isReadOnly());
    // The reply has more than eight values, so the eighth field takes the rest of the line, commas
    // included.
    engine.send("313,Dana,555-1,555-2,dana@example.com,Lee,555-3,555-4,lee@x.org,more");
    ASSERT_TRUE(gwtest::waitFor([&] { return fields().value(7) == "lee@x.org,more"; }));
    EXPECT_EQ(fields().value(0), "Dana");

    // A reply cut short keeps the later details and leaves the page as it was.
    engine.send("313,Robin,555-9");
    // Waiting on the model after a further message makes sure the short reply was handled: only
    // the first two contacts change, and the page keeps the earlier reply.
    engine.send("190");
    ASSERT_TRUE(gwtest::waitFor([&] { return model.contacts[0] == "Robin"; }));
    EXPECT_EQ(model.contacts[2], "555-2");
    EXPECT_EQ(fields().value(0), "Dana");

    delete page;
    page = nullptr;
    // With engineLevel -1 the page is created without asking, so the 312 count stays at 2 even
    // after the link has been served.
    session().engineLevel = -1;
    page = MonitoringPages::create(MonitoringPages::kContactsTab, *link, nullptr);
    engine.send("190");
    gwtest::serveBriefly(50);
    EXPECT_EQ(engine.count(312), 2) << "an old engine is not asked";
}

TEST_F(ContactsOverTheLink, ReplyWhileAnotherTabIsShownShowsAtTheNextReply)
{
    // A plain widget stands in the page slot here, so contactsChanged can only update the model.
    page = new QWidget; // another tab's page
    engine.send("313,A,B,C,D,E,F,G,H");
    ASSERT_TRUE(gwtest::waitFor([&] { return model.contacts[7] == "H"; }));
    delete page;
    page = MonitoringPages::create(MonitoringPages::kContactsTab, *link, nullptr);
    // A Contacts page created later starts empty although the model holds contacts; only the next
    // reply fills it.
    EXPECT_EQ(fields(), QStringList(8, QString()));
    engine.send("313,A,B,C,D,E,F,G,I");
    ASSERT_TRUE(gwtest::waitFor([&] { return fields().value(7) == "I"; }));
    EXPECT_EQ(fields().value(0), "A");
}

} // namespace
