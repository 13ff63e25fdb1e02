/*
 * Checks captionFor, which builds a window caption from the window's current title and a set of
 * connection facts, against a table of named cases. Any text after " - " in the old title is
 * replaced. A description shows with the system after it in parentheses, and a shared-memory
 * connection shows "(Local System)" in its place. With a count of 3 or 29 the caption ends in the
 * initializing text, while 31 gives "(Not Connected)", as does a registration whose socket is
 * gone. The monitor-only flag appends "(Monitor Only)" after everything else.
 */
#include "shell/captionrule.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

struct CaptionCase {
    const char* name;
    QString window;
    CaptionFacts facts;
    QString expected;
};

class Caption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Caption, Follows)
{
    // The case name becomes the test name, so a failure names the rule that broke.
    EXPECT_EQ(captionFor(GetParam().window, GetParam().facts), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Caption,
    ::testing::Values(CaptionCase{"SocketRegistered",
                                  "Gridwarden",
                                  {"Rack A", "ups1", true, true, true, 0, false},
                                  "Gridwarden - Rack A (ups1)"},
                      CaptionCase{"OldSuffixReplaced",
                                  "Gridwarden - old text",
                                  {"", "ups1", true, true, true, 0, false},
                                  "Gridwarden - ups1"},
                      CaptionCase{"MonitorOnly",
                                  "Log In",
                                  {"Rack A", "ups1", true, true, true, 0, true},
                                  "Log In - Rack A (ups1) (Monitor Only)"},
                      CaptionCase{"SharedMemoryNamed",
                                  "Gridwarden",
                                  {"Rack A", "ups1", false, false, true, 0, false},
                                  "Gridwarden - Rack A ((Local System))"},
                      CaptionCase{"SharedMemoryUnnamed",
                                  "Gridwarden",
                                  {"", "ups1", false, false, true, 0, false},
                                  "Gridwarden - (Local System)"},
                      CaptionCase{"Initializing",
                                  "Gridwarden",
                                  {"", "ups1", true, true, false, 3, false},
                                  "Gridwarden - ups1 (Engine is initializing....)"},
                      CaptionCase{"InitializingNamed",
                                  "Gridwarden",
                                  {"Rack A", "ups1", true, true, false, 29, false},
                                  "Gridwarden - Rack A (ups1) (Engine is initializing....)"},
                      CaptionCase{"RetriesGivenUp",
                                  "Gridwarden",
                                  {"", "ups1", true, true, false, 31, false},
                                  "Gridwarden - (Not Connected)"},
                      CaptionCase{"RegisteredButSocketGone",
                                  "Gridwarden",
                                  {"Rack A", "ups1", true, false, true, 0, false},
                                  "Gridwarden - Rack A (Not Connected)"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

} // namespace
