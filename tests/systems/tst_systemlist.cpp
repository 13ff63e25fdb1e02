// The system list's rows, the rule of a new system name, the column widths, and the
// list as the settings file keeps it.
#include "shell/consolesettings.h"
#include "systems/systemlist.h"
#include "systems/systemnamecheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* typed;
    const char* stored; // nullptr when refused
    const char* error;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class NewSystemName : public ::testing::TestWithParam<NameCase> {};

TEST_P(NewSystemName, IsStoredOrRefused)
{
    // Two rows already exist, so the duplicate cases have names to collide with, one of them a
    // plain name and one an address.
    const SystemList list({{"ups1", "", "0"}, {"10.0.0.1", "", "0"}});
    const NameCase& c = GetParam();
    const SystemNameCheck check = checkNewSystemName(c.typed, list);
    // A non-null stored value makes the row an acceptance. The refusal text is compared only for
    // refused rows, and on acceptance it is streamed only to explain a failure.
    if (c.stored) {
        EXPECT_TRUE(check.accepted()) << check.error.toStdString();
        EXPECT_EQ(check.name, c.stored);
    } else {
        EXPECT_EQ(check.error, c.error);
    }
}

// Leading zeros and the spaces around a part are dropped. With three parts the last one becomes
// the fourth octet and a zero fills the gap; with two parts, two zeros fill it. A space between
// digits, a fifth part, a part over 255 or a very long part is refused as an address. Other names
// are kept as typed, case included. A dotted name that is not an address, and a slash, are refused
// as names. The duplicate check runs after trimming and normalising, so a padded copy of an
// existing address is still refused.
INSTANTIATE_TEST_SUITE_P(
    AddSystem, NewSystemName,
    ::testing::Values(NameCase{" 010.001.2.30 ", "10.1.2.30", nullptr},
                      NameCase{"192.168.1", "192.168.0.1", nullptr},
                      NameCase{"1.2", "1.0.0.2", nullptr},
                      NameCase{"10. 1 .2.3", "10.1.2.3", nullptr},
                      NameCase{"ups_1!", "ups_1!", nullptr}, NameCase{"UPS1", "UPS1", nullptr},
                      NameCase{"192.168.1.256", nullptr, "Invalid IP Address"},
                      NameCase{"10.1.2.3.4", nullptr, "Invalid IP Address"},
                      NameCase{"10.1.2.3 4", nullptr, "Invalid IP Address"},
                      NameCase{"1.2.3.99999999999", nullptr, "Invalid IP Address"},
                      NameCase{"ups1.lan", nullptr, "Invalid system name"},
                      NameCase{"10.0.0.1/24", nullptr, "Invalid system name"},
                      NameCase{"  ", nullptr, "A system name is required"},
                      NameCase{"", nullptr, "A system name is required"},
                      NameCase{"ups1", nullptr, "This system name is already in use"},
                      NameCase{" 10.0.0.1 ", nullptr, "This system name is already in use"}));

// addRow returns the row index, or -1 for an empty name. With update set and an exact-case match,
// only the port changes and the existing index comes back. Without update, a second row with the
// same name is appended.
TEST(SystemList, AddRowAppendsOrUpdatesThePortOnly)
{
    SystemList list;
    EXPECT_EQ(list.addRow("", "1", "d", false), -1);
    EXPECT_EQ(list.addRow("ups1", "4000", "server room", false), 0);
    EXPECT_EQ(list.addRow("UPS1", "0", "", true), 1) << "names compare with case";
    EXPECT_EQ(list.addRow("ups1", "5000", "ignored", true), 0);
    EXPECT_EQ(list.rows()[0].port, "5000");
    EXPECT_EQ(list.rows()[0].description, "server room") << "an update keeps the description";
    EXPECT_EQ(list.addRow("ups1", "1", "twin", false), 2) << "without update a second row";
    // Removing row 0 drops the updated row and shifts the others up. Index 7 is out of range and
    // changes nothing, which leaves the row that differs only in case plus the twin.
    list.removeRow(0);
    list.removeRow(7);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.indexOf("UPS1"), 0);
    EXPECT_FALSE(list.contains("Ups1"));
}

// The system column gets a third of the width (400/3 = 133) and the middle column a fifth of what
// remains ((400-133)/5 = 53). The description gets the rest (214). From 17 rows on, 16 pixels less
// go to the description (198), room for the scroll bar. A zero width gives all zeros.
TEST(SystemListColumns, ThirdFifthRestAndRoomForTheScrollBar)
{
    EXPECT_EQ(systemListColumns(400, 16), (SystemListColumns{133, 53, 214}));
    EXPECT_EQ(systemListColumns(400, 17), (SystemListColumns{133, 53, 198}));
    EXPECT_EQ(systemListColumns(0, 0), (SystemListColumns{0, 0, 0}));
}

// The members are built in declaration order, so the temporary folder exists before the path is
// taken from it, and the path is set before ConsoleSettings opens it.
class StoredSystemList : public ::testing::Test {
protected:
    // ASSERT_TRUE inside a void helper only leaves the helper, so a failed open still lets the
    // test go on to its own checks.
    void write(const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QTemporaryDir dir;
    QString path = dir.filePath("gwclient.ini");
    ConsoleSettings settings{path};
};

TEST_F(StoredSystemList, LoadsUpToTheFirstGapWithPortsAsTyped)
{
    // The first row has a description and a port section. The second row's name is 600 characters
    // long. The empty third name ends the list, so the fourth row is never read.
    write("[System List]\nServer0=ups1\nDesc0=room 1\nServer1=" + QByteArray(600, 'n') +
          "\nServer2=\nServer3=after the gap\n"
          "[ups1]\nConnect Port=4000x\n");
    const QList<SystemListRow> rows = settings.systemList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "ups1");
    EXPECT_EQ(rows[0].description, "room 1");
    EXPECT_EQ(rows[0].port, "4000x") << "a port is kept as typed";
    // A stored name longer than 512 characters is cut to 512.
    EXPECT_EQ(rows[1].name.size(), 512);
    // A system with no section of its own reads its port as "0".
    EXPECT_EQ(rows[1].port, "0");
    // connectPortOf parses the leading number, so the same text that systemList keeps whole gives
    // 4000 here.
    EXPECT_EQ(settings.connectPortOf("ups1"), 4000);
}

TEST_F(StoredSystemList, NoFileIsAnEmptyList)
{
    // Nothing was written to the path, so ConsoleSettings reads a missing file as no systems.
    EXPECT_TRUE(settings.systemList().isEmpty());
}

} // namespace
