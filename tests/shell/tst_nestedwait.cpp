// The waiting helper and the rule of nested loops: what ends a wait, that nothing wakes it
// for nothing, and that a window's rebuild waits for its modal children.
#include "shell/gwmessagebox.h"
#include "shell/nestedwait.h"
#include "tests/support/waitfor.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Outcome = NestedWait::Outcome;

TEST(NestedWait, EndsOnWhatItWaitsFor)
{
    struct Case {
        const char* name;
        std::function<void(NestedWait&, bool& flag)> meanwhile; // run from the loop
        int timeoutMs;
        Outcome expected;
    };
    const Case cases[] = {
        {"condition", [](NestedWait&, bool& flag) { flag = true; }, 60000, Outcome::Done},
        {"finish", [](NestedWait& w, bool&) { w.finish(); }, 60000, Outcome::Done},
        {"cancel", [](NestedWait& w, bool&) { w.cancel(); }, 60000, Outcome::Cancelled},
        {"nothing", [](NestedWait&, bool&) {}, 50, Outcome::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NestedWait wait;
        bool flag = false;
        QTimer::singleShot(0, [&] { c.meanwhile(wait, flag); });
        EXPECT_EQ(wait.run(c.timeoutMs, [&] { return flag; }), c.expected);
        EXPECT_FALSE(wait.isRunning());
        gwtest::serveBriefly(); // the timer of the case has fired in every case
    }
}

TEST(NestedWait, CancelledIsAskedLikeDoneAndEndingBeforeTheRunEndsItAtOnce)
{
    NestedWait wait;
    bool cancelled = false;
    QTimer::singleShot(0, [&] { cancelled = true; });
    EXPECT_EQ(wait.run(60000, {}, [&] { return cancelled; }), Outcome::Cancelled);

    wait.finish();
    EXPECT_EQ(wait.run(60000), Outcome::Done);
    EXPECT_EQ(wait.run(0), Outcome::TimedOut) << "each run starts afresh";
}

// Nothing happens during the wait: the conditions are asked when the loop wakes, and
// nothing wakes it but its time-out (a wait that polled would ask every few milliseconds).
TEST(NestedWait, AnIdleWaitIsNotWokenForNothing)
{
    NestedWait wait;
    int asked = 0;
    EXPECT_EQ(wait.run(300, [&] { return ++asked, false; }), Outcome::TimedOut);
    EXPECT_LT(asked, 10);
}

TEST(NestedWait, ASignOfLifeRestartsTheTimeout)
{
    NestedWait wait;
    QTimer life;
    int beats = 0;
    QObject::connect(&life, &QTimer::timeout, [&] {
        if (++beats == 8)
            wait.finish();
        else
            wait.restartTimeout(400);
    });
    life.start(100); // each beat comes long before the 400 ms run out
    EXPECT_EQ(wait.run(400), Outcome::Done);
    EXPECT_EQ(beats, 8);
}

TEST(NestedWait, TheOwnersWindowRunsAModalChildMeanwhile)
{
    QWidget window;
    auto* part = new QWidget(&window);
    QWidget other;
    NestedWait wait(part);
    bool duringOwn = false;
    bool duringOther = true;
    QTimer::singleShot(0, [&] {
        duringOwn = ModalScope::active(&window);
        duringOther = ModalScope::active(&other);
        wait.finish();
    });
    wait.run(60000);
    EXPECT_TRUE(duringOwn);
    EXPECT_FALSE(duringOther);
    EXPECT_FALSE(ModalScope::active(&window));
}

TEST(DeferredRebuild, WaitsForTheLastModalChildOfItsWindow)
{
    QWidget window;
    auto* page = new QWidget(&window);
    int rebuilt = 0;
    auto* rebuild = new DeferredRebuild(&window, [&] { ++rebuilt; });

    rebuild->request();
    EXPECT_EQ(rebuilt, 1) << "at once while no child runs";

    std::optional<ModalScope> box(std::in_place, page);
    rebuild->request();
    rebuild->request();
    {
        const ModalScope editor(&window);
        rebuild->request();
    }
    gwtest::serveBriefly();
    EXPECT_EQ(rebuilt, 1) << "the box is still open";
    box.reset();
    box.emplace(page); // another box opens before the queued call runs
    gwtest::serveBriefly();
    EXPECT_EQ(rebuilt, 1);
    EXPECT_TRUE(rebuild->pending());
    box.reset();
    EXPECT_EQ(rebuilt, 1) << "from a queued call, not under the box's caller";
    EXPECT_TRUE(gwtest::waitFor([&] { return rebuilt == 2; }));
    gwtest::serveBriefly();
    EXPECT_EQ(rebuilt, 2) << "the requests made meanwhile run once";
}

TEST(DeferredRebuild, AMessageBoxOverAPartHoldsTheWindow)
{
    QWidget window;
    auto* page = new QWidget(&window);
    int rebuilt = 0;
    auto* rebuild = new DeferredRebuild(&window, [&] { ++rebuilt; });
    int rebuiltUnderTheBox = -1;
    GwMessageBox::Script::answerBy([&](const GwMessageBox::Shown&) {
        rebuild->request();
        gwtest::serveBriefly(20);
        rebuiltUnderTheBox = rebuilt;
        return int(GwMessageBox::IdOk);
    });
    GwMessageBox::show("Question", page);
    GwMessageBox::Script::stop();
    EXPECT_EQ(rebuiltUnderTheBox, 0);
    EXPECT_TRUE(gwtest::waitFor([&] { return rebuilt == 1; }));
}

} // namespace
