// The outlet configuration, the outlet page's decisions and the delay scale.
#include "control/delayscale.h"
#include "control/outletconfiguration.h"
#include "control/outletcontrol.h"
#include "shell/gwmessagebox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OutletControl::Button;

// Parses a configuration message body into a fresh OutletConfiguration for each test.
OutletConfiguration configured(std::string_view rest)
{
    OutletConfiguration c;
    c.applyConfiguration(rest);
    return c;
}

TEST(OutletConfiguration, RowsZeroGiveFourDefaults)
{
    // With rows 0 the Lamp record is not used. Instead there are four default outlets numbered 1
    // to 4, unnamed, protected and in no group, laid out 2 by 2.
    const OutletConfiguration c = configured("1,0,3,1,7,Lamp,1,0");
    ASSERT_EQ(c.outlets.size(), 4);
    EXPECT_EQ(c.outlets[3].identifier, "4");
    EXPECT_TRUE(c.outlets[0].name.isEmpty());
    EXPECT_EQ(c.outlets[0].protection, OutletInfo::Protected);
    EXPECT_EQ(c.outlets[0].controlGroup, 0);
    EXPECT_EQ(c.rows, 2);
    EXPECT_EQ(c.columns, 2);
}

TEST(OutletConfiguration, OutletsAndGroups)
{
    const OutletConfiguration c =
        configured("1,2,2,0,1,Server,1,2,2,Disk,0,2,3,Hidden,2,4,4,Lamp,1,4");
    ASSERT_EQ(c.outlets.size(), 4);
    EXPECT_EQ(c.fillAcross, 0);
    EXPECT_EQ(c.outlets[1].name, "Disk");
    EXPECT_EQ(c.outlets[3].controlGroup, 4) << "the last group may end the message";
    // controllableText names the group whenever another outlet shares it.
    EXPECT_EQ(c.controllableText(0), "Group 2");
    EXPECT_EQ(c.controllableText(3), "Group 4") << "a hidden partner still makes a group";
    // An outlet alone in its group, here B in group 5, reads Yes. Group 0 reads No.
    EXPECT_EQ(configured("0,1,1,1,1,A,1,0,2,B,1,5").controllableText(1), "Yes");
    EXPECT_EQ(configured("0,1,1,1,1,A,1,0").controllableText(0), "No");
}

TEST(OutletConfiguration, BoundsWhatAnEngineClaims)
{
    // The header claims a 5000 by 5000 grid, followed by 3000 outlet records with identifiers 0 to
    // 2999.
    std::string body = "1,5000,5000,1";
    for (int i = 0; i < 3000; ++i)
        body += "," + std::to_string(i) + ",Outlet,1,1";
    const OutletConfiguration c = configured(body);
    // Records past kMaxOutlets are dropped.
    EXPECT_EQ(c.outlets.size(), OutletConfiguration::kMaxOutlets);
    const OutletControl::Picture p = OutletControl::layoutPicture(c, QSize(300, 300));
    // The drawn grid holds 36 cells. Identifiers start at 0, so the last cell shows outlet 35, the
    // 36th record.
    EXPECT_EQ(p.cells.size(), 36);
    EXPECT_EQ(p.cells.last().label, "35") << "outlets beyond the grid get no cell";
    // A header with no records leaves the outlet list empty.
    EXPECT_TRUE(configured("1,2,2,1").outlets.isEmpty());
}

TEST(OutletConfiguration, States)
{
    OutletConfiguration c = configured("1,1,3,1,1,A,1,1,2,B,1,1,3,C,1,2");
    // The first digit is the UPS output and the rest are outlets in order. The result lists the
    // outlet indices whose state changed, here all three, to 1, 0 and 1.
    EXPECT_EQ(c.applyStates("0101"), QList<int>({0, 1, 2}));
    EXPECT_EQ(c.outputState, 0);
    // The output becomes 1. The x makes A unknown, which is the only change: B and C repeat 0 and
    // 1, and 99 has no outlet to go to.
    EXPECT_EQ(c.applyStates("1x0199"), QList<int>({0})) << "extra digits are ignored";
    EXPECT_EQ(c.outputState, 1);
    EXPECT_EQ(c.outlets[0].state, OutletInfo::kUnknownState);
    // A single digit sets only the output.
    EXPECT_EQ(c.applyStates("0"), QList<int>()) << "fewer digits keep the others";
    EXPECT_EQ(c.outlets[2].state, 1);
    // An empty text changes no outlet, and the output keeps the 0 just set.
    EXPECT_TRUE(c.applyStates("").isEmpty());
    EXPECT_EQ(c.outputState, 0);
    // Image indexes: state 1 gives 0, state 0 gives 2, and unknown (-1) gives 3.
    EXPECT_EQ(outletStateImage(1), 0);
    EXPECT_EQ(outletStateImage(0), 2);
    EXPECT_EQ(outletStateImage(-1), 3);
}

TEST(OutletSelection, GroupsGoTogether)
{
    // The rows are controllable texts; rows 1, 3 and 5 share Group 2.
    const QStringList rows = {"Yes", "Group 2", "No", "Group 2", "Yes", "Group 2"};
    using L = QList<bool>;
    // Selecting a Group 2 row selects every row with that text. Deselecting it (false) clears
    // everything.
    EXPECT_EQ(OutletControl::selectionAfterClick(rows, 3, true), L({0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(OutletControl::selectionAfterClick(rows, 3, false), L(6, false));
    // A No row cannot be selected, a Yes row is selected alone, and -1 selects nothing.
    EXPECT_EQ(OutletControl::selectionAfterClick(rows, 2, true), L(6, false));
    EXPECT_EQ(OutletControl::selectionAfterClick(rows, 4, true), L({0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(OutletControl::selectionAfterClick(rows, -1, true), L(6, false));
    // The buttons follow the row at the given index. They are enabled for a group or Yes, and not
    // for No, an empty text or -1.
    EXPECT_TRUE(OutletControl::buttonsEnabled(rows, 1));
    EXPECT_FALSE(OutletControl::buttonsEnabled(rows, 2));
    EXPECT_FALSE(OutletControl::buttonsEnabled({"Yes", ""}, 1));
    EXPECT_FALSE(OutletControl::buttonsEnabled(rows, -1));
}

// One button press. The output's controllable value and state are written into the configuration,
// and selected is how many rows the target covers. answers are the replies in order, and command
// is the expected request, empty when nothing is sent.
struct ButtonCase {
    const char* name;
    Button button;
    int controllable;
    int output;
    int selected;
    QList<int> answers;
    QString command;
    int questions;
};

class OutletButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(OutletButtons, CommandSent)
{
    const ButtonCase& b = GetParam();
    // Router (3) and Switch (4) share group 2, so a target of more than one selected row is
    // treated as that group.
    OutletConfiguration c = configured("1,1,2,1,3,Router,1,2,4,Switch,1,2");
    c.outputControllable = b.controllable;
    c.outputState = b.output;
    QList<int> answers = b.answers;
    int asked = 0;
    // The target is outlet 3, Router, of ups1, and not the output.
    const OutletControl::Target target{false, b.selected, QStringLiteral("3"),
                                       QStringLiteral("Router"), QStringLiteral("ups1")};
    EXPECT_EQ(OutletControl::commandFor(b.button, target, c,
                                        [&](const QString&) {
                                            ++asked;
                                            return answers.isEmpty() ? int(GwMessageBox::IdNo)
                                                                     : answers.takeFirst();
                                        }),
              b.command);
    EXPECT_EQ(asked, b.questions);
}

// Short names for the replies used in the cases.
constexpr int Y = GwMessageBox::IdYes;
constexpr int N = GwMessageBox::IdNo;

// With the output controllable (1) and off, On for an outlet asks and then turns all outlets on.
// An output state outside 0 and 1 sends nothing and asks nothing, and for On a controllable value
// of 5 acts like 0. Recycle with the output off sends nothing, unless the output is not
// controllable. With the output off, a group's On asks twice, group first.
INSTANTIATE_TEST_SUITE_P(
    ControllableByOutput, OutletButtons,
    ::testing::Values(
        ButtonCase{"OnOutputOn", Button::On, 1, 1, 1, {}, "Turn Outlet 3 On", 0},
        ButtonCase{"OnNotControllable", Button::On, 0, 0, 1, {}, "Turn Outlet 3 On", 0},
        ButtonCase{"OnOutputOffAsksYes", Button::On, 1, 0, 1, {Y}, "Turn All Outlets On", 1},
        ButtonCase{"OnOutputOffAsksNo", Button::On, 1, 0, 1, {N}, "", 1},
        ButtonCase{"OnOutputUnknown", Button::On, 1, 7, 1, {}, "", 0},
        ButtonCase{"OnOtherControllable", Button::On, 5, 0, 1, {}, "Turn Outlet 3 On", 0},
        ButtonCase{"OffAsksYes", Button::Off, 1, 0, 1, {Y}, "Turn Outlet 3 Off", 1},
        ButtonCase{"OffAsksNo", Button::Off, 1, 1, 1, {N}, "", 1},
        ButtonCase{"RecycleOutputOnAsksYes", Button::Recycle, 1, 1, 1, {Y}, "Cycle Outlet 3", 1},
        ButtonCase{"RecycleOutputOnAsksNo", Button::Recycle, 1, 1, 1, {N}, "", 1},
        ButtonCase{"RecycleOutputOff", Button::Recycle, 1, 0, 1, {}, "", 0},
        ButtonCase{"RecycleNotControllable", Button::Recycle, 0, 0, 1, {Y}, "Cycle Outlet 3", 1},
        ButtonCase{"GroupAsksFirst", Button::On, 1, 1, 3, {Y}, "Turn Outlet 3 On", 1},
        ButtonCase{"GroupRefused", Button::Off, 1, 1, 3, {N}, "", 1},
        ButtonCase{"GroupOffAsksOnce", Button::Off, 1, 1, 3, {Y}, "Turn Outlet 3 Off", 1},
        ButtonCase{"GroupThenOutputOff", Button::On, 1, 0, 2, {Y, Y}, "Turn All Outlets On", 2},
        ButtonCase{"NothingSelected", Button::Off, 1, 1, 0, {}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Off and Recycle name what they act on and the system; On for all outlets asks as ever.
TEST(OutletButtons, QuestionsNameTheOutletsAndTheSystem)
{
    // A default configuration is enough here. Every question is answered Yes and its text
    // collected in order.
    const OutletConfiguration c;
    QStringList asked;
    const auto yes = [&](const QString& text) {
        asked << text;
        return int(GwMessageBox::IdYes);
    };
    // An output target with one selected row and an empty identifier and name.
    const OutletControl::Target output{true, 1, {}, {}, QStringLiteral("ups1")};
    EXPECT_EQ(OutletControl::commandFor(Button::On, output, c, yes), "Turn All Outlets On");
    EXPECT_EQ(OutletControl::commandFor(Button::Off, output, c, yes), "Turn All Outlets Off");
    // Off and Recycle on the output send All Outlets requests. Recycle's request says Cycle while
    // its question says recycle.
    EXPECT_EQ(OutletControl::commandFor(Button::Recycle, output, c, yes), "Cycle All Outlets");
    const OutletControl::Target group{false, 2, QStringLiteral("4"), QStringLiteral("Switch"),
                                      QStringLiteral("ups1")};
    // Two selected rows produce the group questions: Recycle names the system, On does not.
    OutletControl::commandFor(Button::Recycle, group, c, yes);
    OutletControl::commandFor(Button::On, group, c, yes);
    const OutletControl::Target one{false, 1, QStringLiteral("4"), QStringLiteral("Switch"),
                                    QStringLiteral("ups1")};
    OutletControl::commandFor(Button::Off, one, c, yes);
    OutletControl::commandFor(Button::Recycle, one, c, yes);
    // Without a name, the question leaves out the parenthesised part.
    const OutletControl::Target unnamed{false, 1, QStringLiteral("7"), {}, QStringLiteral("ups1")};
    OutletControl::commandFor(Button::Off, unnamed, c, yes);
    EXPECT_EQ(asked, (QStringList{
                         "This will turn on all outlets.  Do you wish to continue?",
                         "This will turn off all outlets of ups1.  Do you wish to continue?",
                         "This will recycle all outlets of ups1.  Do you wish to continue?",
                         "This will cycle all highlighted outlets of ups1.  Do you wish to "
                         "continue?",
                         "This will turn on all highlighted outlets.  Do you wish to continue?",
                         "This will turn off outlet 4 (Switch) of ups1.  Do you wish to continue?",
                         "This will recycle outlet 4 (Switch) of ups1.  Do you wish to continue?",
                         "This will turn off outlet 7 of ups1.  Do you wish to continue?",
                     }));
}

// The rows and columns set in the configuration, the grid expected to be drawn, and the bitmap
// size.
struct PictureCase {
    int rows;
    int columns;
    int drawnRows;
    int drawnColumns;
    int size;
};

TEST(OutletPicture, SizesAndClamps)
{
    // On a 240 by 240 area the bitmap follows the smaller cell side in these cases. 80-pixel sides
    // (3 by 3) get 64, 60-pixel sides (4 by 4, 2 by 4) get 48, and 48-pixel sides (5 by 2) get 32.
    // Seven rows are cut to six, giving 40-pixel rows and 32.
    for (const PictureCase p :
         {PictureCase{4, 4, 4, 4, 48}, PictureCase{5, 2, 5, 2, 32}, PictureCase{7, 1, 6, 1, 32},
          PictureCase{3, 3, 3, 3, 64}, PictureCase{2, 4, 2, 4, 48}}) {
        OutletConfiguration c;
        c.rows = p.rows;
        c.columns = p.columns;
        const OutletControl::Picture picture = OutletControl::layoutPicture(c, QSize(240, 240));
        EXPECT_EQ(picture.rows, p.drawnRows) << p.rows << "x" << p.columns;
        EXPECT_EQ(picture.columns, p.drawnColumns);
        EXPECT_EQ(picture.size, p.size);
        EXPECT_EQ(picture.cells.size(), p.drawnRows * p.drawnColumns);
    }
}

TEST(OutletPicture, FillsAcrossOrDownAndHidesHiddenOutlets)
{
    // Two rows by three columns on 300 by 200 give 100-pixel cells. B is hidden, and fill across
    // is off.
    OutletConfiguration c = configured("1,2,3,0,1,A,1,1,2,B,2,1,3,C,1,1");
    const OutletControl::Picture down = OutletControl::layoutPicture(c, QSize(300, 200));
    QStringList labels;
    for (const auto& cell : down.cells)
        labels << cell.label;
    // Filling down puts 1 and 2 in the first column and 3 at the top of the second. Cells run row
    // by row, so outlet 2 lands in cell 3, and the hidden outlet keeps its label.
    EXPECT_EQ(labels, QStringList({"1", "3", "", "2", "", ""}));
    EXPECT_TRUE(down.cells[3].hidden);
    // 100 x 100 cells with 64-pixel bitmaps: gap (100 - 64 - 16) / 3 = 6.
    EXPECT_EQ(down.cells[1].bitmap, QRect(118, 6, 64, 64));
    // The 40 by 16 label sits one gap below the bitmap, at y = 6 + 64 + 6 = 76, and is centred at
    // x = 100 + 30 = 130.
    EXPECT_EQ(down.cells[1].labelRect, QRect(130, 76, 40, 16));
    c.fillAcross = 1;
    // Filling across puts 2 beside 1, in cell 1.
    EXPECT_EQ(OutletControl::layoutPicture(c, QSize(300, 200)).cells[1].label, "2");
}

TEST(DelayScale, PositionsSecondsAndTexts)
{
    // Positions up to 40 move 15 seconds each: 3 is 45 s, 5 is 75 s and 40 is 600 s. Past 40 each
    // position adds 60 s, so 90 is 600 + 50 × 60 = 3600 s and 91 is 3660 s.
    EXPECT_EQ(DelayScale::positionText(4), "1 Minute");
    EXPECT_EQ(DelayScale::positionText(5), "1 Min 15 Sec");
    EXPECT_EQ(DelayScale::positionText(40), "10 Minutes");
    EXPECT_EQ(DelayScale::positionText(91), "1 Hr 1 Min");
    EXPECT_EQ(DelayScale::positionText(90), "1 Hour");
    EXPECT_EQ(DelayScale::positionText(150), "2 Hours");
    EXPECT_EQ(DelayScale::positionText(3), "45 Seconds");
    EXPECT_EQ(DelayScale::positionText(8), "2 Minutes");
    // Position 0 reads 0 Seconds, or None when the second argument is true.
    EXPECT_EQ(DelayScale::positionText(0), "0 Seconds");
    EXPECT_EQ(DelayScale::positionText(0, true), "None");
    EXPECT_EQ(DelayScale::secondsOf(40), 600);
    // 750 is 600 + 710 × 60 = 43200 s, and positions beyond it give the same.
    EXPECT_EQ(DelayScale::secondsOf(750), 43200);
    EXPECT_EQ(DelayScale::secondsOf(9999), 43200);
    // Every position tried survives the round trip through seconds, on both sides of the step
    // change at 40.
    for (const int p : {0, 1, 39, 40, 41, 90, 749, 750})
        EXPECT_EQ(DelayScale::positionOf(DelayScale::secondsOf(p)), p);
    // Seconds past the top map to kMaxPosition.
    EXPECT_EQ(DelayScale::positionOf(1000000), DelayScale::kMaxPosition);
    // In these cases zero parts are left out, and short unit names appear once more than one part
    // shows. So 3661 s reads 1 Hr 1 Min 1 Sec, while 7200 s reads 2 Hours.
    EXPECT_EQ(DelayScale::secondsText(3661), "1 Hr 1 Min 1 Sec");
    EXPECT_EQ(DelayScale::secondsText(7200), "2 Hours");
    EXPECT_EQ(DelayScale::secondsText(60), "1 Minute");
    EXPECT_EQ(DelayScale::secondsText(1), "1 Second");
    EXPECT_EQ(DelayScale::secondsText(75), "1 Min 15 Sec");
}

} // namespace
