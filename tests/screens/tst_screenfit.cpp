// No clipped text: every dialog template and page of the console, translated into the
// language under test (GW_FIT_LANGUAGE, a language file of the installation; English
// when unset), shown at the scale the process runs at (QT_SCALE_FACTOR), shows each
// label, button, check box, radio button, group box title, tab title and column heading
// whole, and each window is as wide as its caption needs.
#include "shell/captionwidth.h"
#include "shell/installpaths.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "tests/screens/textfit.h"

#include "tests/screens/screentable.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using gwtest::Screen;

QString language()
{
    const QString wanted = qEnvironmentVariable("GW_FIT_LANGUAGE");
    return wanted.isEmpty() ? QStringLiteral("EN") : wanted;
}

class ScreenFit : public ::testing::TestWithParam<Screen> {
protected:
    static void SetUpTestSuite()
    {
        languageTable().setDirectory(QStringLiteral(GW_ROOT_DIR "/language/"));
        if (language() != QLatin1String("EN")) {
            ASSERT_TRUE(languageTable().load(language()))
                << "no language file " << language().toStdString();
        }
        installCaptionWidthGuard();
    }
};

TEST_P(ScreenFit, EveryTextShowsWhole)
{
    const Screen& screen = GetParam();
    const std::unique_ptr<QWidget> window = screen.make();
    TranslateWindow(window.get(), true);
    // The caption rule adds the UPS and the system to a dialog's caption.
    if (qobject_cast<QDialog*>(window.get()) && !window->windowTitle().isEmpty())
        window->setWindowTitle(window->windowTitle() + " - Server Room UPS (localhost)");
    window->show();
    if (window->layout())
        window->layout()->activate();
    QApplication::processEvents();
    for (const gwtest::ClippedText& c : gwtest::clippedTexts(window.get(), screen.elidedOnPurpose))
        ADD_FAILURE() << screen.name << ": control " << c.control.toStdString() << " cuts \""
                      << c.text.toStdString() << "\" (needs " << c.needs << " px, has " << c.has
                      << ")";
    if (qobject_cast<QDialog*>(window.get()) && !window->windowTitle().isEmpty()) {
        int needs = 0;
        EXPECT_TRUE(gwtest::captionFits(window.get(), &needs))
            << screen.name << ": caption \"" << window->windowTitle().toStdString() << "\" needs "
            << needs << " px, the window has " << window->width();
    }
}

INSTANTIATE_TEST_SUITE_P(Console, ScreenFit, ::testing::ValuesIn(gwtest::screens()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
