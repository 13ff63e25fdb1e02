// The event actions' kinds, tabs, messages and shutdown timing rules.
#include "actions/actionkinds.h"
#include "actions/actionmessages.h"
#include "actions/shutdowntiming.h"

#include <gtest/gtest.h>

namespace {

using namespace ActionKind;

// Builds ActionTabs from a mask of available kinds and collects each tab's title by index, so a
// test can compare the whole row of tabs with one list.
QStringList tabTexts(quint32 available)
{
    const ActionTabs tabs(available);
    QStringList texts;
    for (int t = 0; t < tabs.count(); ++t)
        texts << tabs.text(t);
    return texts;
}

QStringList columnTexts(quint32 available)
{
    QStringList texts;
    for (const quint32 bit : summaryColumnKinds(available))
        texts << kindByBit(bit)->columnText;
    return texts;
}

TEST(ActionKinds, TabsAndColumnsFollowTheTableOrder)
{
    // The default kinds after registering, and the same for a monitor-only console.
    EXPECT_EQ(tabTexts(0x3D), QStringList({"Broadcasting", "Shutdown", "Execute Command"}));
    EXPECT_EQ(columnTexts(0x3D), QStringList({"Broadcast", "O/S", "UPS", "Remote", "Execute"}));
    // 0x2D is 0x3D without bit 0x10, and only the "UPS" column goes; the tabs stay the same
    // because the Shutdown tab still holds other shutdown kinds.
    EXPECT_EQ(columnTexts(0x2D), QStringList({"Broadcast", "O/S", "Remote", "Execute"}));
    EXPECT_EQ(tabTexts(0x2D), QStringList({"Broadcasting", "Shutdown", "Execute Command"}));
    // SNMP traps (bit 64) before paging (bit 2): the table's order, not the bits'.
    EXPECT_EQ(tabTexts(Paging | Snmp | Email), QStringList({"SNMP Traps", "Paging", "Email"}));

    // With all ten bits of 0x3FF set there are eight tabs; UPS shutdown shares tab 1 with the
    // other shutdown kinds, and the OS event log is on the last tab, 7.
    const ActionTabs all(0x3FF);
    EXPECT_EQ(all.count(), 8);
    EXPECT_EQ(all.tabOf(UpsShutdown), 1);
    EXPECT_EQ(all.kindsOn(1), Shutdowns);
    EXPECT_EQ(all.tabOf(OsEventLog), 7);
    // kindsOn gives only a tab's available kinds: with Broadcast and RemoteShutdown, tab 1 holds
    // RemoteShutdown alone. A kind that is not available has tab -1, and a mask of 0 gives no
    // tabs.
    EXPECT_EQ(ActionTabs(Broadcast | RemoteShutdown).kindsOn(1), RemoteShutdown);
    EXPECT_EQ(ActionTabs(Broadcast).tabOf(Execute), -1);
    EXPECT_EQ(ActionTabs(0).count(), 0);
}

TEST(ActionMessages, EveryKindSavesInItsFormat)
{
    // These are the two flag strings every save carries, one character per bit with bit 0 first: g
    // is 0x1D (bits 0, 2, 3 and 4) and f is 0x1, as in the message built in the loop.
    const QByteArray g = "10111000000000000000000000000000";
    const QByteArray f = "10000000000000000000000000000000";
    struct Case {
        quint32 kind;
        ActionSettings settings;
        QByteArray expected;
    };
    // Each expected save is the save code, event 4, both flag strings, then the delays and texts
    // in order; kinds whose settings are empty end after the flags.
    const Case cases[] = {
        {Broadcast, {{90, 0}, {}}, "1022,4," + g + ',' + f + ",90,0"},
        {Paging, {{15, 600}, {"123", "456"}}, "1102,4," + g + ',' + f + ",15,600,123,456"},
        {Execute, {{30}, {"on.sh", "off.sh"}}, "1062,4," + g + ',' + f + ",30,on.sh,off.sh"},
        {Email,
         {{0}, {"ops@site", "Set", "Clear"}},
         "1082,4," + g + ',' + f + ",0,ops@site,Set,Clear"},
        {OsShutdown, {{120}, {}}, "1032,4," + g + ',' + f + ",120"},
        {UpsShutdown, {{180}, {}}, "1042,4," + g + ',' + f + ",180"},
        {RemoteShutdown, {{60}, {}}, "1052,4," + g + ',' + f + ",60"},
        {Snmp, {}, "1072,4," + g + ',' + f},
        {OsEventLog, {}, "1092,4," + g + ',' + f},
    };
    for (const Case& c : cases) {
        const ActionMessage m{4, 0x1D, 0x1, c.settings};
        EXPECT_EQ(actionSaveMessage(*kindByBit(c.kind), m), c.expected);
        // What a save says, a reply with the same fields gives back.
        const QByteArray rest = c.expected.mid(5);
        const auto back = parseActionMessage(c.kind, std::string_view(rest.data(), rest.size()));
        ASSERT_TRUE(back) << c.expected.constData();
        EXPECT_EQ(back->settings, c.settings) << c.expected.constData();
        EXPECT_EQ(back->globalKinds, 0x1Du);
    }
}

TEST(ActionMessages, RepliesFromAnyEngineAreBounded)
{
    // Short, odd and hostile replies: no settings are made up beyond the layout, delays
    // are held to 0..12 hours, and the last text runs to the end.
    EXPECT_FALSE(parseActionMessage(Broadcast, "4"));
    EXPECT_FALSE(parseActionMessage(Broadcast, ""));
    // A reply needs an event number and both flag strings: "4" has no flags, "" has nothing, and
    // ",1,1" has an empty event number.
    EXPECT_FALSE(parseActionMessage(Broadcast, ",1,1"));
    // With both flag strings but no delays, the Broadcast layout's two delays are filled with 0
    // and the reply is not refused.
    const auto shortOne = parseActionMessage(Broadcast, "4,1,1");
    ASSERT_TRUE(shortOne);
    EXPECT_EQ(shortOne->settings.delays, QList<int>({0, 0}));
    // -30 is raised to 0, and 99999999999, beyond the range of int, is held to kMaxDelaySeconds.
    const auto clamped = parseActionMessage(Broadcast, "4,1,1,-30,99999999999");
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->settings.delays, QList<int>({0, kMaxDelaySeconds}));
    // A flag string longer than 32 characters sets all 32 bits, and "1x1" gives 0x5 because 'x'
    // reads as a clear bit. Execute has two texts, so the surplus "c" stays in the last one along
    // with its comma, giving "b,c".
    const auto longFlags =
        parseActionMessage(Execute, "2,111111111111111111111111111111111111111,1x1,5,a,b,c");
    ASSERT_TRUE(longFlags);
    EXPECT_EQ(longFlags->globalKinds, 0xFFFFFFFFu);
    EXPECT_EQ(longFlags->eventFlags, 0x5u);
    EXPECT_EQ(longFlags->settings.texts, QStringList({"a", "b,c"}));
}

TEST(ActionMessages, OldEngineSettingsKeepTheirFieldsAndMergeThePages)
{
    // Taking two kinds changes only their fields: Broadcast's 15,60 become 0,0 and Execute's
    // 45,a.sh,b.sh become 90,c.sh,d.sh, while 30 and 120,300,30 stay. The flag string "1001"
    // becomes "0011", and the field that held "kept" is written empty.
    const auto old = OldEngineSettings::parse("3,1001,30,kept,15,60,45,a.sh,b.sh,120,300,30");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->text, "kept");
    EXPECT_EQ(old->settingsOf(Broadcast), ActionSettings({{15, 60}, {}}));
    EXPECT_EQ(old->settingsOf(UpsShutdown), ActionSettings({{300}, {}}));
    OldEngineSettings s = *old;
    s.take(Execute, true, {{90}, {"c.sh", "d.sh"}});
    s.take(Broadcast, false, {{0, 0}, {}});
    EXPECT_EQ(s.saveMessage(),
              "517,3,00110000000000000000000000000000,30,,0,0,90,c.sh,d.sh,120,300,30");
    EXPECT_FALSE(OldEngineSettings::parse("3"));
    EXPECT_EQ(OldEngineSettings::parse("3,1")->remoteShutdownDelay, 0);
}

TEST(ActionMessages, OutletRepliesAndEntries)
{
    // "0000000001" sets bit 9, which is 0x200. The count says 4, but only the three fields before
    // the trailing comma become entries, and "x" is kept as an entry without an action.
    const auto r = parseOutletReply("2,1,0000000001,4,+300S,-25%,x,", 64);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, 2);
    EXPECT_EQ(r->eventFlags, 0x200u);
    ASSERT_EQ(r->entries.size(), 3);
    EXPECT_EQ(r->entries[0], (OutletEntry{'+', 300, 'S'}));
    EXPECT_EQ(r->entries[1], (OutletEntry{'-', 25, '%'}));
    EXPECT_FALSE(r->entries[2].hasAction()) << "one or two characters are no action";
    EXPECT_FALSE(parseOutletEntry("+S").hasAction());
    // An entry with the sign 'x' is written as an empty field.
    EXPECT_EQ(outletEntryField({'+', 120, 'S'}), "+120S");
    EXPECT_EQ(outletEntryField({'x', 5, 'S'}), "");
    // A huge count reads only what is there and never beyond the bound.
    const auto huge = parseOutletReply("0,1,1,2000000000,+1S,+2S,+3S,+4S", 2);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->entries.size(), 2);
    EXPECT_FALSE(parseOutletReply("0,1", 64));
}

TEST(ActionMessages, SeparatorsAreNotWireSafe)
{
    // Blanks and slashes pass; ',' and '|' are refused because they separate the fields of a
    // message.
    EXPECT_TRUE(isWireSafeText("/opt/ups/on battery.sh"));
    EXPECT_FALSE(isWireSafeText("a,b"));
    EXPECT_FALSE(isWireSafeText("a|b"));
}

// This is a page in play with its delay in seconds; in the cases below, {} is no page and a false
// second field is an inactive page.
ShutdownPageFacts active(int seconds)
{
    return {true, true, seconds};
}

TEST(ShutdownTiming, WarningsFollowTheDelays)
{
    struct Case {
        const char* name;
        ShutdownTimingFacts facts;
        QList<QByteArray> expected;
    };
    const QByteArray will = "Warning: The UPS will shut down before the operating system has "
                            "completed its shutdown";
    const QByteArray might = "Warning: The UPS might shut down before the operating system has "
                             "completed its shutdown";
    const QByteArray withoutOs = "Warning: The event will shut down the UPS without first "
                                 "performing an operating system shutdown";
    const QByteArray remote = "Warning: The operating system might complete its shutdown before "
                              "the Remote Shutdown Clients start their shutdowns";
    // Traced with the OS delay at 120: a UPS delay of 60 is sooner and gives "will"; 180 is within
    // 60 seconds after it and gives "might"; 195 is later and gives nothing. A Remote delay of 30
    // after an OS delay of 15 warns, while 15 before 30 does not.
    const Case cases[] = {
        {"UPS before the OS", {active(120), active(60), {}}, {will}},
        {"UPS within a minute", {active(120), active(180), {}}, {might}},
        {"UPS after a minute", {active(120), active(195), {}}, {}},
        {"UPS without the OS", {{true, false, 0}, active(60), {}}, {withoutOs}},
        {"no OS page", {{}, active(60), {}}, {}},
        {"remote after the OS", {active(15), {}, active(30)}, {remote}},
        {"remote before the OS", {active(30), {}, active(15)}, {}},
        {"inactive remote", {active(15), {}, {true, false, 30}}, {}},
    };
    for (const Case& c : cases) {
        QList<QByteArray> got;
        for (const char* w : shutdownTimingWarnings(c.facts))
            got << w;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ShutdownTiming, TheCheckMarkIsTakenOnce)
{
    // raise sets a mark that take reports only once; after that, both a second take and raised see
    // it lowered.
    ShutdownCheckMark::raise();
    EXPECT_TRUE(ShutdownCheckMark::take());
    EXPECT_FALSE(ShutdownCheckMark::take());
    EXPECT_FALSE(ShutdownCheckMark::raised());
}

} // namespace
