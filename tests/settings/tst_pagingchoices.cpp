// The paging choices and recipients without windows: the combos' entries, the messages
// sent, the answers read and the checks of a recipient.
#include "settings/pagingchoices.h"
#include "settings/pagingrecipient.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Text of the no-recipient entry: every expected combo below starts with it, and a choice equal to
// it means nothing is chosen.
const QString kNone = QStringLiteral("(None)");

// One engine answer as handed to takeAnswer, with what each combo is expected to offer and the
// choice each is expected to hold afterwards.
struct FillCase {
    const char* name;
    QString recipient1;
    QString recipient2;
    QStringList names;
    QStringList combo1;
    QStringList combo2;
    QString choice1;
    QString choice2;
};

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, OffersEachNameOnceAndEveryChoiceOnlyOnce)
{
    const FillCase& c = GetParam();
    PagingChoices choices(kNone);
    // Each case starts from a new PagingChoices, so nothing chosen by an earlier case can carry
    // over into this answer.
    choices.takeAnswer(c.recipient1, c.recipient2, c.names);
    EXPECT_EQ(choices.combo1(), c.combo1);
    EXPECT_EQ(choices.combo2(), c.combo2);
    EXPECT_EQ(choices.choice1(), c.choice1);
    EXPECT_EQ(choices.choice2(), c.choice2);
}

// Worked cases: in TwoChosen the names come out sorted, combo 1 loses B, which combo 2 holds, and
// combo 2 loses A. In SameNameTwice only combo 1 keeps A and choice 2 falls to (None). In
// UnknownChoices names that are not listed are not chosen. In RepeatsAndEmptyNames the empty name
// and "B", a case-insensitive repeat of the earlier "b", are dropped, and combo 1 lacks b because
// combo 2 holds it.
INSTANTIATE_TEST_SUITE_P(
    Answers, Fill,
    ::testing::Values(
        FillCase{
            "TwoChosen", "A", "B", {"C", "B", "A"}, {kNone, "A", "C"}, {kNone, "B", "C"}, "A", "B"},
        FillCase{
            "SameNameTwice", "A", "A", {"A", "B"}, {kNone, "A", "B"}, {kNone, "B"}, "A", kNone},
        FillCase{"UnknownChoices", "X", "Y", {"A"}, {kNone, "A"}, {kNone, "A"}, kNone, kNone},
        FillCase{"RepeatsAndEmptyNames",
                 "",
                 "b",
                 {"b", "", "a", "B"},
                 {kNone, "a"},
                 {kNone, "a", "b"},
                 kNone,
                 "b"},
        FillCase{"NoRecipients", "", "", {}, {kNone}, {kNone}, kNone, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PagingChoices, LaterAnswersKeepTheOperatorsChoices)
{
    PagingChoices choices(kNone);
    // Until the operator chooses, the engine's choices are shown, even after an answer
    // meant for an earlier request.
    choices.takeAnswer("", "", {"A"});
    choices.takeAnswer("A", "", {"A", "B", "C"});
    EXPECT_EQ(choices.choice1(), "A");
    // Once combo 2 holds C, combo 1 no longer offers C and is left with A and B.
    choices.choose2("C");
    EXPECT_EQ(choices.combo1(), QStringList({kNone, "A", "B"}));
    // Choosing B in combo 1 replaces A there, so combo 2 offers A again but not B.
    choices.choose1("B");
    EXPECT_EQ(choices.combo2(), QStringList({kNone, "A", "C"}));

    choices.takeAnswer("A", "", {"A", "C"}); // B was deleted meanwhile
    // The operator's choice B is not in the new list, so choice 1 falls to (None) rather than back
    // to the engine's A; C stays chosen because it is still listed.
    EXPECT_EQ(choices.choice1(), kNone);
    EXPECT_EQ(choices.choice2(), "C");
    // The set message is 1122, then choice 1, then choice 2, with (None) written as an empty
    // field.
    EXPECT_EQ(choices.setMessage(), "1122,,C");
}

TEST(PagingChoices, TheEditorOpensWithTheRecipientOfTheLastFocusedCombo)
{
    PagingChoices choices(kNone);
    choices.takeAnswer("A", "B", {"A", "B"});
    // Before setLastFocused is called, the editor opens with the recipient of combo 1.
    EXPECT_EQ(choices.editorRecipient(), "A");
    choices.setLastFocused(2);
    EXPECT_EQ(choices.editorRecipient(), "B");
}

// The state before the editor opens, built from an answer listing A and B; added is the name the
// editor created, empty when none, and choice1 and combo1 are expected after editorClosed.
struct HandBackCase {
    const char* name;
    QString recipient1;
    QString recipient2;
    QString added;
    QString choice1;
    QStringList combo1;
};

class HandBack : public ::testing::TestWithParam<HandBackCase> {};

TEST_P(HandBack, AnAddedRecipientIsChosenOnlyWhenNoneWas)
{
    const HandBackCase& c = GetParam();
    PagingChoices choices(kNone);
    choices.takeAnswer(c.recipient1, c.recipient2, {"A", "B"});
    const PagingChoices::Choices before = choices.choices();
    // NoneChosen makes the new name choice 1 and appends it to combo 1 after A and B. In OneChosen
    // choice 2 holds B, so choice 1 stays (None). AddedKnown matches "a" to the listed A
    // regardless of case and chooses A.
    choices.editorClosed(before, c.added);
    EXPECT_EQ(choices.choice1(), c.choice1);
    EXPECT_EQ(choices.combo1(), c.combo1);
}

INSTANTIATE_TEST_SUITE_P(
    EditorClosed, HandBack,
    ::testing::Values(HandBackCase{"NoneChosen", "", "", "New", "New", {kNone, "A", "B", "New"}},
                      HandBackCase{"OneChosen", "", "B", "New", kNone, {kNone, "A"}},
                      HandBackCase{"NothingAdded", "", "", "", kNone, {kNone, "A", "B"}},
                      HandBackCase{"AddedKnown", "", "", "a", "A", {kNone, "A", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PagingChoices, ChoicesChangedWhileTheEditorWasOpenAreRestored)
{
    PagingChoices choices(kNone);
    choices.takeAnswer("A", "B", {"A", "B", "C"});
    const PagingChoices::Choices before = choices.choices();
    choices.takeAnswer("", "", {"A", "C"}); // the editor deleted B
    choices.choose1("C");
    // editorClosed puts back the saved choices A and B over the operator's C, but only where the
    // name is still listed, so B falls to (None) and the second field of the set message is empty.
    choices.editorClosed(before, "");
    EXPECT_EQ(choices.choice1(), "A");
    EXPECT_EQ(choices.choice2(), kNone) << "B is gone";
    EXPECT_EQ(choices.setMessage(), "1122,A,");
}

TEST(PagingRecipient, DelayPositionsAndTheirTexts)
{
    struct {
        int seconds;
        int position;
        const char* text;
    } const rows[] = {{1, 0, "1 Second"},
                      {2, 1, "2 Seconds"},
                      {30, 29, "30 Seconds"},
                      {0, 0, "1 Second"},
                      {31, 29, "30 Seconds"}};
    for (const auto& row : rows) {
        EXPECT_EQ(paging::delayPosition(row.seconds), row.position) << row.seconds;
        EXPECT_EQ(paging::delayText(row.position, "Second", "Seconds"), row.text);
    }
}

TEST(PagingRecipient, AnswersAreReadWithinTheLimits)
{
    const std::string longName(45, 'N');
    // The test expects the 45-character name cut to 40, the 54-digit pager cut to 50 and the
    // 9-digit pin cut to 7; delays of 5 and 30 seconds give positions 4 and 29.
    const std::string rest = longName + ",123456789012345678901234567890123456789012345678901234,"
                                        "123456789,5,30";
    const auto r = paging::parseRecipient(rest);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, QString(40, 'N'));
    EXPECT_EQ(r->pager.size(), 50);
    EXPECT_EQ(r->pin, "1234567");
    EXPECT_EQ(r->pinDelay, 4);
    EXPECT_EQ(r->messageDelay, 29);

    const auto shortAnswer = paging::parseRecipient("Ann,5551234");
    ASSERT_TRUE(shortAnswer);
    // An answer with only a name and a pager gets an empty pin and positions 0 and 9, which are 1
    // and 10 seconds.
    EXPECT_EQ(*shortAnswer, (paging::Recipient{"Ann", "5551234", "", 0, 9})) << "cleared delays";
    // An empty name makes the whole answer unreadable, as does an empty input.
    EXPECT_FALSE(paging::parseRecipient(",5551234,1,1,1"));
    EXPECT_FALSE(paging::parseRecipient(""));

    // The fields are recipient 1, recipient 2, then the names. The empty name and "ann", a repeat
    // of Ann in another case, are dropped, and the remaining order is kept, Bob before Ann.
    const paging::PagingSettings s = paging::parsePagingSettings("Ann,,Bob,,Ann,ann");
    EXPECT_EQ(s.recipient1, "Ann");
    EXPECT_EQ(s.recipient2, "");
    EXPECT_EQ(s.names, QStringList({"Bob", "Ann"}));

    // Two empty recipient fields, then twice the most names allowed; the list is expected to stop
    // at kMaxRecipients.
    std::string many = ",";
    for (int i = 0; i < 2 * paging::kMaxRecipients; ++i)
        many += ",R" + std::to_string(i);
    EXPECT_EQ(paging::parsePagingSettings(many).names.size(), paging::kMaxRecipients);
}

struct CheckCase {
    const char* name;
    bool adding;
    QString recipientName;
    QString pager;
    std::optional<InputProblem> problem; // none: accepted
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, RefusesInTheOrderTheOperatorIsTold)
{
    const CheckCase& c = GetParam();
    paging::Recipient r{c.recipientName, c.pager, "", 0, 9};
    // The existing names are Operations and Bob. Matching ignores case and trailing blanks and
    // compares whole names, so the prefix "Oper" passes. Names are compared only when adding, so
    // SixDigits reaches the pager check despite Bob existing.
    EXPECT_EQ(paging::check(r, c.adding, {"Operations", "Bob"}), c.problem);
}

const InputProblem kNoName{
    1145, "A recipient name is required.  Please specify a name for the new recipient."};
const InputProblem kExists{1145,
                           "This recipient already exists.  Please specify a new recipient name."};
const InputProblem kNoPager{
    1267, "A pager number is required.  Please specify a pager number for this recipient."};
const InputProblem kShortPager{
    1267, "Invalid pager number.  Please specify a pager number that is seven digits long."};

INSTANTIATE_TEST_SUITE_P(
    Recipients, Check,
    ::testing::Values(CheckCase{"BlankName", true, "   ", "", kNoName},
                      CheckCase{"SameNameOtherCase", true, "OPERATIONS ", "5551234", kExists},
                      CheckCase{"PrefixOfAName", true, "Oper", "5551234", std::nullopt},
                      CheckCase{"NoPager", true, "Ann", "", kNoPager},
                      CheckCase{"SixDigits", false, "Bob", "555123", kShortPager},
                      CheckCase{"SevenDigits", false, "Bob", "5551234", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PagingRecipient, AddingDropsTrailingBlanksFromTheName)
{
    paging::Recipient r{"Ann  ", "5551234", "", 0, 9};
    // An empty optional means accepted; when adding, check also trims trailing blanks from the
    // recipient's name.
    EXPECT_FALSE(paging::check(r, true, {}));
    EXPECT_EQ(r.name, "Ann");
}

TEST(PagingRecipient, MessagesCarryTheDelaysInSeconds)
{
    const paging::Recipient r{"Ann %1", "5551234", "42", 0, 9};
    // Delays are sent in seconds, position plus one: positions 0 and 9 become 1 and 10; "%1" in a
    // name is sent as it stands.
    EXPECT_EQ(paging::recipientMessage(paging::kAdd, r), "1112,Ann %1,5551234,42,1,10");
    EXPECT_EQ(paging::recipientMessage(paging::kChange, r), "1113,Ann %1,5551234,42,1,10");
    EXPECT_EQ(paging::deleteMessage("Ann"), "1114,Ann");
    EXPECT_EQ(paging::askMessage("Ann"), "1111,Ann");
    // A name the engine sent with "|" cannot end the message early.
    const paging::PagingSettings s = paging::parsePagingSettings("Ann|,,Ann|");
    EXPECT_EQ(s.names, QStringList{"Ann|"});
    // The name is cut at "|" in both the ask message and the set message, so each still has its
    // expected number of fields.
    EXPECT_EQ(paging::askMessage(s.names.first()), "1111,Ann");
    PagingChoices choices(kNone);
    choices.takeAnswer(s.recipient1, s.recipient2, s.names);
    EXPECT_EQ(choices.setMessage(), "1122,Ann,");
}

} // namespace
