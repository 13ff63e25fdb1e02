// No clipped text: every dialog template and page of the console, translated into the
// language under test (GW_FIT_LANGUAGE, a language file of the installation; English
// when unset), shown at the scale the process runs at (QT_SCALE_FACTOR), shows each
// label, button, check box, radio button, group box title, tab title and column heading
// whole, and each window is as wide as its caption needs.
#include "tests/screens/screenfit.h"

#include <gtest/gtest.h>

namespace {

QString language()
{
    const QString wanted = qEnvironmentVariable("GW_FIT_LANGUAGE");
    return wanted.isEmpty() ? QStringLiteral("EN") : wanted;
}

class ScreenFit : public ::testing::TestWithParam<gwtest::Screen> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gwtest::useLanguage(language()))
            << "no language file " << language().toStdString();
    }
};

TEST_P(ScreenFit, EveryTextShowsWhole)
{
    for (const QString& failure : gwtest::fitFailures(GetParam()))
        ADD_FAILURE() << failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Console, ScreenFit, ::testing::ValuesIn(gwtest::screens()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
