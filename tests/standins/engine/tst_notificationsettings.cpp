// The engine stand-in's e-mail, SNMP and paging settings: what consoles may change, what
// is refused, and that what is kept is what the settings file holds.
#include "standins/engine/credentials.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"
#include "standins/engine/notificationsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gwserver;

namespace {

// The file has one chosen recipient and two recipients stored as name=pager,PIN,delay,delay, one
// of them with an empty PIN. It has no e-mail or SNMP section, so those answers show the defaults.
const QByteArray kIni = "[Paging]\nRecipient1=Duty Engineer\n"
                        "[Recipients]\nDuty Engineer=5551234567,42,2,10\n"
                        "Facilities=5559876543,,1,10\n";

// If the file cannot be opened, readAll returns empty. The function is used to compare the file's
// exact bytes before and after a refused change.
QByteArray fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Every answer the settings give, to compare what is held before and after.
QList<QByteArray> answers(const CNotificationSettings& s)
{
    // The requests 1301, 1351, 1121 and 1111 are answered as 1300, 1350, 1120 and 1110. The reason
    // text is shared and never read. A refused answer becomes "-", so it still shows up in the
    // comparison.
    QString why;
    return {s.answer(1301, {}, &why).value_or("-"), s.answer(1351, {}, &why).value_or("-"),
            s.answer(1121, {}, &why).value_or("-"),
            s.answer(1111, "Duty Engineer", &why).value_or("-")};
}

class NotificationSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // load returns its warnings, and an empty list means every entry of kIni was read.
        ASSERT_TRUE(dir.isValid());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kIni);
        f.close();
        ASSERT_TRUE(settings.load(path).isEmpty());
    }
    QTemporaryDir dir;
    // The path is initialised after dir because dir is declared first, so the temporary directory
    // already exists when filePath runs.
    QString path = dir.filePath("gwserver.ini");
    CNotificationSettings settings;
};

TEST_F(NotificationSettings, RequestsAreAnsweredFromTheFile)
{
    QString why;
    // E-mail is three empty fields. SNMP is four rows of destination, community "public" and port
    // 162. The 1120 answer gives the two chosen names, the second one empty here, followed by
    // every recipient's name.
    EXPECT_EQ(answers(settings),
              (QList<QByteArray>{"1300,,,", "1350,,public,162,,public,162,,public,162,,public,162",
                                 "1120,Duty Engineer,,Duty Engineer,Facilities",
                                 "1110,Duty Engineer,5551234567,42,2,10"}));
    // Lookup ignores case and answers with the name as stored. "Facil" is only a prefix, so it
    // matches nothing and the refusal fills why.
    EXPECT_EQ(settings.answer(1111, "facilities", &why),
              QByteArray("1110,Facilities,5559876543,,1,10"));
    EXPECT_FALSE(settings.answer(1111, "Facil", &why));
    EXPECT_FALSE(why.isEmpty());
    // With no From value kept, mailFrom falls back to a default text.
    EXPECT_EQ(settings.mailFrom(), QByteArray("Gridwarden UPS Monitor"));
}

// One row of the change table. name becomes the instance's test name. An empty echo means the
// change must be refused, and an empty after means the 1120 answer is not checked.
struct ChangeCase {
    ChangeCase(const char* n, int k, QByteArray b, QByteArray e = {}, QByteArray a = {})
        : name(n), code(k), body(std::move(b)), echo(std::move(e)), after(std::move(a))
    {}
    const char* name;
    int code;
    QByteArray body;
    QByteArray echo;  // empty: refused
    QByteArray after; // the 1120 answer after the change; empty: not looked at
};

class NotificationChanges : public NotificationSettings,
                            public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(NotificationChanges, AreKeptAndWrittenOrRefusedWithNothingChanged)
{
    const ChangeCase& c = GetParam();
    const QByteArray fileBefore = fileText(path);
    const QList<QByteArray> before = answers(settings);
    QString why;
    // change returns the echo on success. On refusal it returns nothing and fills why.
    const auto echo = settings.change(c.code, c.body, &why);
    if (c.echo.isEmpty()) {
        EXPECT_FALSE(echo) << echo.value_or("").constData();
        EXPECT_FALSE(why.isEmpty());
        // A refusal must leave the settings in memory and the file on disk exactly as they were.
        EXPECT_EQ(answers(settings), before);
        EXPECT_EQ(fileText(path), fileBefore);
        return;
    }
    ASSERT_TRUE(echo) << qPrintable(why);
    EXPECT_EQ(*echo, c.echo);
    if (!c.after.isEmpty()) {
        EXPECT_EQ(settings.answer(1121, {}, &why), c.after);
    }
    // What a restart reads is what was kept.
    CNotificationSettings reread;
    EXPECT_TRUE(reread.load(path).isEmpty());
    EXPECT_EQ(answers(reread), answers(settings));
}

// These sizes are the accepted limits: 80 characters for an e-mail field, 40 for a recipient name
// and 50 digits for a pager. The table adds one character to each to show that the next length is
// refused.
const QByteArray k80(80, 'm');
const QByteArray k40(40, 'n');
const QByteArray k50digits(50, '5');

// The lambda names each instance after its case, so case names must be unique and made only of
// letters and digits. Some rows also show other rules: a trailing blank in an added name is
// trimmed, an added name is appended to the 1120 list, names are matched without case but echoed
// as stored, and 1301 is refused as a change because it is a request code.
INSTANTIATE_TEST_SUITE_P(
    Table, NotificationChanges,
    ::testing::Values(
        // E-mail: server, "To", "From"; an empty "From" stays empty (the default text).
        ChangeCase{"Email", 1302, "127.0.0.1:2525,ops@example.com,",
                   "1302,127.0.0.1:2525,ops@example.com,"},
        ChangeCase{"EmailFrom", 1302, "mail,ops@example.com,UPS <ups@example.com>",
                   "1302,mail,ops@example.com,UPS <ups@example.com>"},
        ChangeCase{"EmailLongest", 1302, k80 + ",a@b," + k80, "1302," + k80 + ",a@b," + k80},
        ChangeCase{"EmailTooLong", 1302, k80 + "m,a@b,"},
        ChangeCase{"EmailFewFields", 1302, "mail,ops@example.com"},
        ChangeCase{"EmailExtraField", 1302, "mail,ops@example.com,from,more"},
        ChangeCase{"EmailNoServer", 1302, ",ops@example.com,"},
        ChangeCase{"EmailNoTo", 1302, "mail,,"},
        ChangeCase{"EmailLineBreak", 1302, "mail,ops@example.com\r\nRCPT TO:<x@y>,"},
        ChangeCase{"EmailBar", 1302, "mail,ops|x,"},
        // SNMP: an empty community is "public", an empty port 162.
        ChangeCase{"SnmpDefaults", 1352, ",,162,,,162,,,162,,,162",
                   "1352,,public,162,,public,162,,public,162,,public,162"},
        ChangeCase{"SnmpEntries", 1352, "127.0.0.1,,16162,nms.example.com,private,65535,,,,,,",
                   "1352,127.0.0.1,public,16162,nms.example.com,private,65535,,public,162,,"
                   "public,162"},
        ChangeCase{"SnmpDuplicateRows1And3", 1352, "10.0.0.5,,162,,,162,10.0.0.5,public,162,,,162"},
        ChangeCase{"SnmpPortZero", 1352, "10.0.0.5,,0,,,162,,,162,,,162"},
        ChangeCase{"SnmpPortTooHigh", 1352, "10.0.0.5,,65536,,,162,,,162,,,162"},
        ChangeCase{"SnmpPortNotDigits", 1352, "10.0.0.5,,16a,,,162,,,162,,,162"},
        ChangeCase{"SnmpBlankInDestination", 1352, "10.0.0.5 x,,162,,,162,,,162,,,162"},
        ChangeCase{"SnmpElevenFields", 1352, "10.0.0.5,,162,,,162,,,162,,"},
        ChangeCase{"SnmpThirteenFields", 1352, "10.0.0.5,,162,,,162,,,162,,,162,x"},
        // The two recipients to page: names of the list (kept as written there), or none.
        ChangeCase{"Chosen", 1122, "facilities,Duty Engineer",
                   "1120,Facilities,Duty Engineer,Duty Engineer,Facilities"},
        ChangeCase{"ChosenNone", 1122, ",", "1120,,,Duty Engineer,Facilities"},
        ChangeCase{"ChosenUnknown", 1122, "Nobody,"},
        ChangeCase{"ChosenTwice", 1122, "Facilities,FACILITIES"},
        ChangeCase{"ChosenOneField", 1122, "Facilities"},
        // Recipients: name, pager (7 to 50 digits), PIN (up to 7), delays 1 to 30.
        ChangeCase{"Add", 1112, "Night Shift  ,5550001111,1234567,5,30",
                   "1112,Night Shift,5550001111,1234567,5,30",
                   "1120,Duty Engineer,,Duty Engineer,Facilities,Night Shift"},
        ChangeCase{"AddPrefixOfAName", 1112, "Duty,5551112222,,1,10", "1112,Duty,5551112222,,1,10"},
        ChangeCase{"AddLongest", 1112, k40 + "," + k50digits + ",,1,1",
                   "1112," + k40 + "," + k50digits + ",,1,1"},
        ChangeCase{"AddSameNameOtherCase", 1112, "duty engineer,5551112222,,1,10"},
        ChangeCase{"AddNameTooLong", 1112, k40 + "n,5551112222,,1,10"},
        ChangeCase{"AddNoName", 1112, "  ,5551112222,,1,10"},
        ChangeCase{"AddNameWithEquals", 1112, "a=b,5551112222,,1,10"},
        ChangeCase{"AddNameSection", 1112, "[Email],5551112222,,1,10"},
        ChangeCase{"AddPagerSixDigits", 1112, "Night,555111,,1,10"},
        ChangeCase{"AddPagerTooLong", 1112, "Night," + k50digits + "5,,1,10"},
        ChangeCase{"AddPagerNotDigits", 1112, "Night,555-1112,,1,10"},
        ChangeCase{"AddPinTooLong", 1112, "Night,5551112222,12345678,1,10"},
        ChangeCase{"AddDelayZero", 1112, "Night,5551112222,,0,10"},
        ChangeCase{"AddDelayTooLong", 1112, "Night,5551112222,,1,31"},
        ChangeCase{"AddDelayNotANumber", 1112, "Night,5551112222,,1,1a"},
        ChangeCase{"AddFourFields", 1112, "Night,5551112222,,1"},
        ChangeCase{"AddSixFields", 1112, "Night,5551112222,,1,10,10"},
        ChangeCase{"Change", 1113, "duty engineer,5550000000,9,3,4",
                   "1113,Duty Engineer,5550000000,9,3,4"},
        ChangeCase{"ChangeUnknown", 1113, "Nobody,5550000000,9,3,4"},
        ChangeCase{"ChangeBadPager", 1113, "Duty Engineer,12,9,3,4"},
        // A deleted recipient that was chosen is chosen no more.
        ChangeCase{"Delete", 1114, "Duty Engineer", "1114,Duty Engineer", "1120,,,Facilities"},
        ChangeCase{"DeleteOther", 1114, "FACILITIES", "1114,Facilities",
                   "1120,Duty Engineer,,Duty Engineer"},
        ChangeCase{"DeleteUnknown", 1114, "Nobody"},
        ChangeCase{"DeleteTwoFields", 1114, "Duty Engineer,Facilities"},
        ChangeCase{"NotAChange", 1301, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationSettings, AFileThatCannotBeWrittenRefusesTheChange)
{
    // A directory in place of the file: it reads as empty and is never written.
    CNotificationSettings unwritable;
    // A directory in place of the file loads nothing, and the warnings load returns are not looked
    // at here.
    unwritable.load(dir.path());
    const QList<QByteArray> before = answers(unwritable);
    QString why;
    // The refusal must say the file was not written, and the answers must stay as before, so
    // nothing is kept in memory when the write fails.
    EXPECT_FALSE(unwritable.change(1302, "mail,ops@example.com,", &why));
    EXPECT_TRUE(why.contains("not written")) << qPrintable(why);
    EXPECT_EQ(answers(unwritable), before);
}

TEST_F(NotificationSettings, EntriesOfTheFileThatDoNotReadAreLeftOutAndNamed)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This file holds seven faulty entries.
    f.write("[Email]\nMailServer=a||b\nTo=a,b\n[Paging]\nRecipient1=x|\n"
            "[SNMP]\nDestination1=10.0.0.5\nPort1=abc\n"
            "[Recipients]\nShort=555,,1,1\nA=5551234567,,1,10\na=5557654321,,1,10\n"
            "NoDelays=5551234567\n");
    f.close();
    const QStringList warnings = settings.load(path);
    EXPECT_EQ(warnings.size(), 7) << qPrintable(warnings.join('\n'));
    QString why;
    // The e-mail answer is all empty, so both e-mail entries were left out.
    EXPECT_EQ(settings.answer(1301, {}, &why), QByteArray("1300,,,"));
    EXPECT_EQ(settings.answer(1351, {}, &why),
              QByteArray("1350,10.0.0.5,public,162,,public,162,,public,162,,public,162"));
    // Only "A" is left among the recipients. "a" differs from it only in case, so it is dropped as
    // a duplicate, and "x|" was not kept as a chosen name.
    EXPECT_EQ(settings.answer(1121, {}, &why), QByteArray("1120,,,A"));
}

// Through a console's session: every console reads, only one that may change settings
// changes them; the others get no answer and nothing changes.
TEST(NotificationSession, OnlyAConsoleThatMayChangeSettingsChangesThem)
{
    CEngineSettings s;
    s.users.insert(QStringLiteral("admin"), "gridwarden");
    s.users.insert(QStringLiteral("guest"), "guest");
    // "guest" may log in but is monitor-only, so it may read the settings but not change them.
    s.monitorOnlyUsers = {QStringLiteral("guest")};
    CEngineCore core(s, "ENGINEHOST");
    QStringList log;
    core.setLog([&log](const QString& line) { log << line; });
    CEngineSession session(core);
    // Before the console registers with message 100, a settings request gets no reply at all.
    EXPECT_TRUE(session.handle("1301").isEmpty()) << "not registered yet";
    ASSERT_FALSE(session.handle("100,11,0,1,ENGINEHOST,CONSOLE1,2").isEmpty());
    const QByteArray change = "1302,mail,ops@example.com,";
    // An unknown user and the monitor-only user are each refused: the change gets no reply,
    // reading still works and shows nothing changed, and each refusal writes a log line, two in
    // all.
    for (const char* user : {"nobody", "guest"}) {
        session.handle("104," + encodeCredentials(QByteArray(user) + ',' + user));
        EXPECT_TRUE(session.handle(change).isEmpty()) << user;
        EXPECT_EQ(session.handle("1301"), QList<QByteArray>{"1300,,,"}) << user;
    }
    EXPECT_EQ(log.filter("notification settings 1302 refused").size(), 2);
    // After logging in as admin, the same change is echoed and the next read returns it.
    session.handle("104," + encodeCredentials("admin,gridwarden"));
    EXPECT_EQ(session.handle(change), QList<QByteArray>{"1302,mail,ops@example.com,"});
    EXPECT_EQ(session.handle("1301"), QList<QByteArray>{"1300,mail,ops@example.com,"});
    // A lookup of an unknown recipient gets no reply, even though this console may read, and it is
    // logged as refused.
    EXPECT_TRUE(session.handle("1111,Nobody").isEmpty());
    EXPECT_EQ(log.filter("notification settings 1111 refused").size(), 1);
}

} // namespace
