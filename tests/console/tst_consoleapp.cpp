#include "console/consoleapp.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace {

TEST(ConsoleApp, ClosingToolDialogsEndsEachWithResultFive)
{
    ConsoleApp app;
    QDialog first;
    QDialog second;
    first.open();
    second.open();
    app.registerToolDialog(&first);
    {
        QDialog gone;
        app.registerToolDialog(&gone);
    } // a dialog that closed and went away is simply skipped
    app.registerToolDialog(&second);
    app.closeAllToolDialogs();
    EXPECT_EQ(first.result(), 5);
    EXPECT_EQ(second.result(), 5);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
}

TEST(ConsoleApp, VersionLine)
{
    EXPECT_EQ(ConsoleApp::versionText().toStdString(), "Gridwarden Version 11.0.");
}

} // namespace
