// The rules of the settings dialogs without windows: reading the engine's answers, the
// checks of OK and the set messages.
#include "control/delayscale.h"
#include "settings/displayoptions.h"
#include "settings/emailsettings.h"
#include "settings/loggingsettings.h"
#include "settings/snmpsettings.h"
#include "systems/netprobe.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets googletest print a failing InputProblem as its control id followed by its quoted text, for
// example 1058 "Error: A mail server must be specified.", instead of raw bytes.
void PrintTo(const InputProblem& problem, std::ostream* os)
{
    *os << problem.ctrlId << " \"" << problem.text << '"';
}

namespace {

// Eighty-one characters, one more than the 80 that the LongTextsAreCut case expects to be kept
// from the first and third fields.
const QString k81(81, QLatin1Char('x'));

// ---- e-mail ----

struct EmailAnswerCase {
    const char* name;
    std::string rest;
    // std::nullopt means the parser must reject the answer and change nothing; otherwise it holds
    // the exact settings the answer must yield.
    std::optional<EmailSettings> expected;
};

class EmailAnswer : public ::testing::TestWithParam<EmailAnswerCase> {};

TEST_P(EmailAnswer, IsReadAsTheEngineMeantIt)
{
    // Compares the whole optional, so a wrong rejection, a wrong acceptance and a wrong field all
    // fail the same way.
    EXPECT_EQ(parseEmailAnswer(GetParam().rest), GetParam().expected);
}

// The cases show that the answer splits at its first two commas and that the third field stops at
// any further comma. An empty third field becomes the default From text, fewer than two commas
// give std::nullopt, and a field longer than 80 characters is cut to its first 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailAnswer,
    ::testing::Values(
        EmailAnswerCase{"AllThree", "mail.example.com,ops@example.com,UPS Room",
                        EmailSettings{"mail.example.com", "ops@example.com", "UPS Room"}},
        EmailAnswerCase{
            "EmptyFromIsTheDefault", "mail.example.com,ops@example.com,",
            EmailSettings{"mail.example.com", "ops@example.com", "Gridwarden UPS Monitor"}},
        EmailAnswerCase{"FromEndsAtAFurtherComma", "m,t,f,extra", EmailSettings{"m", "t", "f"}},
        EmailAnswerCase{"AllEmpty", ",,", EmailSettings{}},
        EmailAnswerCase{"OneCommaChangesNothing", "mail.example.com,ops@example.com", std::nullopt},
        EmailAnswerCase{"NoCommaChangesNothing", "mail.example.com", std::nullopt},
        EmailAnswerCase{"LongTextsAreCut", k81.toStdString() + ",t," + k81.toStdString(),
                        EmailSettings{k81.left(80), "t", k81.left(80)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmailSettingsOk, ChecksTheServerFirstThenTheAddress)
{
    // With every field empty the problem names the server control 1058, because the server is
    // checked before the address.
    EXPECT_EQ(checkEmailSettings({"", "", ""}),
              (InputProblem{1058, "Error: A mail server must be specified."}));
    EXPECT_EQ(checkEmailSettings({"mail", "", ""}),
              (InputProblem{1063, "Error: An email address must be specified."}));
    // The From field is never checked, so an empty one passes.
    EXPECT_EQ(checkEmailSettings({"mail", "ops@example.com", ""}), std::nullopt)
        << "an empty From is no problem";
}

TEST(EmailSettingsOk, SendsTheDefaultFromEmptyAndNoFieldSeparators)
{
    // The default From that the parser put in place of an empty field goes back out as an empty
    // field, not as the default text.
    EXPECT_EQ(emailSetMessage(*parseEmailAnswer("mail.example.com,ops@example.com,")),
              "1302,mail.example.com,ops@example.com,");
    EXPECT_EQ(emailSetMessage({"mail", "ops@example.com", "UPS Room"}),
              "1302,mail,ops@example.com,UPS Room");
    // Every '|' and ',' is dropped from each field: "mail|,x" becomes "mailx" and "||1301" becomes
    // "1301". The message therefore keeps exactly four fields.
    EXPECT_EQ(emailSetMessage({"mail|,x", "a,b", "||1301"}), "1302,mailx,ab,1301")
        << "a text the engine sent cannot shift fields or end the message";
}

// ---- SNMP ----

SnmpSettings snmp(std::initializer_list<SnmpEntry> entries)
{
    // Entries fill the fixed array from slot 0. Any slot not given keeps its default value, which
    // the Defaults case shows to be an empty host, "public" and "162".
    SnmpSettings settings;
    std::copy(entries.begin(), entries.end(), settings.entries.begin());
    return settings;
}

struct SnmpAnswerCase {
    const char* name;
    std::string rest;
    std::optional<SnmpSettings> expected;
};

class SnmpAnswer : public ::testing::TestWithParam<SnmpAnswerCase> {};

TEST_P(SnmpAnswer, IsReadAsTheEngineMeantIt)
{
    EXPECT_EQ(parseSnmpAnswer(GetParam().rest), GetParam().expected);
}

// Each answer is four host,community,port triples. An empty community reads as "public". A port is
// read as its leading digits, at most five of them, so "16a2" gives 16 and "1234567" gives 12345.
// A port with no leading digit, such as "abc" or "-5", or an empty one gives 162. The fourth port
// ends at a comma or at the end of the text, and a missing comma anywhere gives std::nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnmpAnswer,
    ::testing::Values(
        SnmpAnswerCase{"Defaults", ",public,162,,public,162,,public,162,,public,162",
                       SnmpSettings{}},
        SnmpAnswerCase{"EmptyCommunityIsPublic", "nms1,,162,nms2,ops,1162,,,162,nms4,x,99",
                       snmp({{"nms1", "public", "162"},
                             {"nms2", "ops", "1162"},
                             {"", "public", "162"},
                             {"nms4", "x", "99"}})},
        SnmpAnswerCase{"FourthPortEndsAtAComma", ",,162,,,162,,,162,nms4,,163,more",
                       snmp({{}, {}, {}, {"nms4", "public", "163"}})},
        SnmpAnswerCase{"FourthPortMissing", ",,162,,,162,,,162,nms4,,",
                       snmp({{}, {}, {}, {"nms4", "public", "162"}})},
        SnmpAnswerCase{"PortsReadAsLeadingDigits", "a,,16a2,b,,abc,c,,1234567,d,,-5",
                       snmp({{"a", "public", "16"},
                             {"b", "public", "162"},
                             {"c", "public", "12345"},
                             {"d", "public", "162"}})},
        SnmpAnswerCase{"CommaMissingInTheFourthEntry", ",,162,,,162,,,162,nms4", std::nullopt},
        SnmpAnswerCase{"CommaMissingEarlier", "nms1,public,162", std::nullopt},
        SnmpAnswerCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct SnmpCheckCase {
    const char* name;
    SnmpSettings settings;
    std::optional<InputProblem> expected;
};

class SnmpCheck : public ::testing::TestWithParam<SnmpCheckCase> {};

TEST_P(SnmpCheck, FindsTheLaterOfTwoEqualEntries)
{
    // The check runs on completed settings, so an empty community has already become "public" when
    // entries are compared. That is why EmptyCommunityEqualsPublic finds a duplicate.
    EXPECT_EQ(checkSnmpSettings(completedSnmpSettings(GetParam().settings)), GetParam().expected);
}

// Builds the expected problem, pointing at the destination control of the later of the two equal
// entries.
const InputProblem duplicateIn(int destinationId)
{
    return {destinationId, "Error: Duplicate SNMP entries are not allowed."};
}

// Equal entries in rows 1 and 3 are reported at 1202, and equal entries in rows 2 and 4 at 1208.
// Entries with an empty host never count as duplicates. A different port, or a host that differs
// only in case, makes the entries distinct.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnmpCheck,
    ::testing::Values(SnmpCheckCase{"DefaultsPass", SnmpSettings{}, std::nullopt},
                      SnmpCheckCase{"EmptiedBlankEntriesPass",
                                    snmp({{"", "", "162"}, {"", "", "162"}}), std::nullopt},
                      SnmpCheckCase{"RowsOneAndThree",
                                    snmp({{"nms", "ops", "162"}, {}, {"nms", "ops", "162"}, {}}),
                                    duplicateIn(1202)},
                      SnmpCheckCase{"EmptyCommunityEqualsPublic",
                                    snmp({{}, {"nms", "", "162"}, {}, {"nms", "public", "162"}}),
                                    duplicateIn(1208)},
                      SnmpCheckCase{"OtherPortPasses",
                                    snmp({{"nms", "", "162"}, {"nms", "", "163"}}), std::nullopt},
                      SnmpCheckCase{"CaseCounts", snmp({{"nms", "", "162"}, {"NMS", "", "162"}}),
                                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SnmpSettingsOk, SendsThirteenFieldsWithPublicEmpty)
{
    // Completion turns an empty community into "public" and an empty port into "162", as the next
    // two checks confirm.
    const SnmpSettings settings = completedSnmpSettings(
        snmp({{"nms1", "", "162"}, {"nms2", "ops", ""}, {}, {"10.0.0.9", "public", "1162"}}));
    EXPECT_EQ(settings.entries[0].community, "public");
    EXPECT_EQ(settings.entries[1].port, "162") << "an empty port goes as the default";
    // The message is code 1352 followed by twelve fields. Completion had turned each empty
    // community into "public", yet the message sends every "public" community as an empty field.
    EXPECT_EQ(snmpSetMessage(settings), "1352,nms1,,162,nms2,ops,162,,,162,10.0.0.9,,1162");
    // Four triples of three fields each give twelve commas even when every entry is a default.
    EXPECT_EQ(snmpSetMessage(SnmpSettings()).count(','), 12);
}

// ---- system logging ----

struct LoggingAnswerCase {
    const char* name;
    std::string rest;
    std::optional<LoggingSettings> expected;
};

class LoggingAnswer : public ::testing::TestWithParam<LoggingAnswerCase> {};

TEST_P(LoggingAnswer, IsReadAsTheEngineMeantIt)
{
    EXPECT_EQ(parseLoggingAnswer(GetParam().rest), GetParam().expected);
}

// Fields are read as flag, archive choice, interval in seconds, second archive choice and server.
// The seconds become a position on the delay scale, for example 600 to 40, 3600 to 90 and 60 to 4,
// limited to the range 1 to 90. Archive values outside the choices, such as 7 or -3, become -1. An
// empty server shows as "none", the server takes the whole rest of the text including commas, and
// fewer than five fields give std::nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoggingAnswer,
    ::testing::Values(LoggingAnswerCase{"TenMinutes", "1,0,600,2,loghost",
                                        LoggingSettings{true, 0, 40, 2, "loghost"}},
                      LoggingAnswerCase{"OneHour", "0,1,3600,1,loghost",
                                        LoggingSettings{false, 1, 90, 1, "loghost"}},
                      LoggingAnswerCase{"LongerIntervalsAreLimited", "1,0,86400,0,h",
                                        LoggingSettings{true, 0, 90, 0, "h"}},
                      LoggingAnswerCase{"ShorterIntervalsAreLimited", "1,0,0,0,h",
                                        LoggingSettings{true, 0, 1, 0, "h"}},
                      LoggingAnswerCase{"EmptyServerShowsNone", "1,-1,15,-1,",
                                        LoggingSettings{true, -1, 1, -1, "none"}},
                      LoggingAnswerCase{"ServerIsTheRest", "1,2,60,2,log,host",
                                        LoggingSettings{true, 2, 4, 2, "log,host"}},
                      LoggingAnswerCase{"ArchivesOutsideTheChoicesAreNone", "1,7,600,-3,h",
                                        LoggingSettings{true, -1, 40, -1, "h"}},
                      LoggingAnswerCase{"TooFewFields", "1,0,600,2", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoggingSettingsOk, SendsSecondsOfThePositionAndNoneForAnEmptyServer)
{
    // The position is turned back into seconds (40 to 600), and an empty server is sent as "none".
    EXPECT_EQ(loggingSetMessage({true, 0, 40, 2, ""}), "152,1,0,600,2,none");
    EXPECT_EQ(loggingSetMessage({false, -1, 90, -1, "loghost"}), "152,0,-1,3600,-1,loghost");
    // The texts of the scale positions agree with the seconds sent: 40 is ten minutes and 90 is
    // one hour.
    EXPECT_EQ(DelayScale::positionText(40), "10 Minutes");
    EXPECT_EQ(DelayScale::positionText(90), "1 Hour");
}

TEST(FindEngine, TakesTheChosenServersNameOrElseItsAddress)
{
    const FoundServer named{"loghost", "10.0.0.5", 5, 53335, true};
    const FoundServer unnamed{"", "10.0.0.6", 5, 53335, true};
    const FoundServer notChosen{"other", "10.0.0.7", 5, 53335, false};
    // The first chosen server gives the result, and an unchosen one placed earlier in the list is
    // passed over.
    EXPECT_EQ(chosenServerText({notChosen, named, unnamed}), "loghost");
    EXPECT_EQ(chosenServerText({notChosen, unnamed}), "10.0.0.6")
        << "a server without a reverse look-up is named by its address";
    // With no chosen server there is no text to take.
    EXPECT_EQ(chosenServerText({notChosen}), std::nullopt);
}

// ---- display options ----

TEST(DisplayOptionsOk, ChangesTheLanguageOnlyWhenAnotherIsSelected)
{
    DisplaySettings current;
    current.language = "EN";
    current.popupSystemEvents = 1;
    DisplayOptionsChoice choice;
    choice.initialLanguage = "EN";
    choice.language = "DE";
    choice.dateFormat = 5;
    choice.use24Hour = false;
    choice.popupSystemEvents = true;
    // The language is taken because "DE" differs from the language selected at the opening.
    // use24Hour false becomes 0 and popupSystemEvents true becomes 1.
    DisplaySettings chosen = chosenDisplaySettings(current, choice);
    EXPECT_EQ(chosen.language, "DE");
    EXPECT_EQ(chosen.dateFormat, 5);
    EXPECT_EQ(chosen.use24Hour, 0);
    EXPECT_EQ(chosen.popupSystemEvents, 1);
    // The threshold pop-up is given by neither side, so it comes out 0.
    EXPECT_EQ(chosen.popupThresholdEvents, 0);

    // The language in force differs from the one selected at the opening (a file that
    // could not be loaded): keeping the selection changes nothing.
    current.language = "FR";
    choice.language = "EN";
    // The selection equals the opening selection, so the "FR" in force stays even though it
    // differs from "EN".
    EXPECT_EQ(chosenDisplaySettings(current, choice).language, "FR");
    choice.language.reset();
    // -1 stands for no date format selected; together with no language selected, the result keeps
    // "FR" and date format 0.
    choice.dateFormat = -1;
    chosen = chosenDisplaySettings(current, choice);
    EXPECT_EQ(chosen.language, "FR");
    EXPECT_EQ(chosen.dateFormat, 0) << "no date format selected counts as the first";
}

} // namespace
