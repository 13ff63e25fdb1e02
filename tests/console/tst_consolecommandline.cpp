/*
 * Table-driven tests of ConsoleCommandLine::parse. Each row gives the arguments and the expected
 * version flag, system flag and name, port flag and value, and missing-text marker. The rows show
 * that switches start with / or -, and that switch names match in any case while their values keep
 * theirs. They also show that /lng is found as a case-sensitive substring inside a single
 * argument.
 */
#include "console/consolecommandline.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    bool version;
    bool systemFlag;
    QString system;
    bool portFlag;
    int port;
    bool marker;
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, Parses)
{
    const Case& c = GetParam();
    const ConsoleCommandLine line = ConsoleCommandLine::parse(c.arguments);
    EXPECT_EQ(line.showVersion, c.version);
    EXPECT_EQ(line.systemFlag, c.systemFlag);
    EXPECT_EQ(line.systemName, c.system);
    EXPECT_EQ(line.portFlag, c.portFlag);
    EXPECT_EQ(line.port(), c.port);
    EXPECT_EQ(line.missingTextMarker, c.marker);
}

// PortNotANumber sets the port flag with port 0, and PortLeadingDigits reads 80 from 80x.
// /=VERSION sets nothing, so the text after = is not taken as a switch name. LngAcrossArguments
// shows that arguments are not joined when searching for /lng.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        Case{"Empty", {}, false, false, "", false, 0, false},
        Case{"LowerCaseMinusVersion", {"-version"}, true, false, "", false, 0, false},
        Case{"SlashVersion", {"/VERSION"}, true, false, "", false, 0, false},
        Case{"VersionWithoutSwitchIgnored", {"VERSION"}, false, false, "", false, 0, false},
        Case{"SystemAndPort",
             {"/SYSTEM=host2", "-port=4321"},
             false,
             true,
             "host2",
             true,
             4321,
             false},
        Case{"SystemKeepsValueCase", {"-system=Host=B"}, false, true, "Host=B", false, 0, false},
        Case{"PortNotANumber", {"/PORT=abc"}, false, false, "", true, 0, false},
        Case{"PortLeadingDigits", {"/PORT=80x"}, false, false, "", true, 80, false},
        Case{"EqualsFirstComparedWhole", {"/=VERSION"}, false, false, "", false, 0, false},
        Case{"UnknownNameIgnored", {"/SYS=x"}, false, false, "", false, 0, false},
        Case{"EmptySystem", {"/SYSTEM="}, false, true, "", false, 0, false},
        Case{"LngAlone", {"/lng"}, false, false, "", false, 0, true},
        Case{"LngInsideOtherParameter", {"/SYSTEM=a/lngb"}, false, true, "a/lngb", false, 0, true},
        Case{"LngUpperCaseIsNot", {"/LNG"}, false, false, "", false, 0, false},
        Case{"LngAcrossArguments", {"x/l", "ng"}, false, false, "", false, 0, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
