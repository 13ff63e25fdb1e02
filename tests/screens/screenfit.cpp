/*
 * useLanguage points the language table at the installation's language folder and loads a code
 * unless it is already current. fitFailures installs the caption width guard, builds a Screen's
 * window and translates it. It lengthens a titled dialog's caption as the caption rule would, then
 * shows and lays out the window. Lastly it gathers one message per clipped control and one for a
 * caption wider than the window.
 */
#include "tests/screens/screenfit.h"

#include "shell/captionwidth.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "tests/screens/textfit.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>

namespace gwtest {

bool useLanguage(const QString& code)
{
    languageTable().setDirectory(QStringLiteral(GW_ROOT_DIR "/language/"));
    // The short-circuit skips loading when the code is already current, so repeated calls for one
    // language do no work.
    return languageTable().code() == code || languageTable().load(code);
}

QStringList fitFailures(const Screen& screen)
{
    // The guard goes in before the window is made, so it is active for everything built
    // afterwards.
    installCaptionWidthGuard();
    const std::unique_ptr<QWidget> window = screen.make();
    TranslateWindow(window.get(), true);
    // The caption rule adds the UPS and the system to a dialog's caption.
    const bool dialog = qobject_cast<QDialog*>(window.get()) && !window->windowTitle().isEmpty();
    if (dialog)
        window->setWindowTitle(window->windowTitle() + " - Server Room UPS (localhost)");
    window->show();
    // Activating the layout and processing events gives widgets their final sizes before any text
    // is measured.
    if (window->layout())
        window->layout()->activate();
    QApplication::processEvents();
    QStringList failures;
    for (const ClippedText& c : clippedTexts(window.get(), screen.elidedOnPurpose))
        failures << QStringLiteral("%1: control %2 cuts \"%3\" (needs %4 px, has %5)")
                        .arg(QLatin1String(screen.name), c.control, c.text)
                        .arg(c.needs)
                        .arg(c.has);
    int needs = 0;
    if (dialog && !captionFits(window.get(), &needs))
        failures << QStringLiteral("%1: caption \"%2\" needs %3 px, the window has %4")
                        .arg(QLatin1String(screen.name), window->windowTitle())
                        .arg(needs)
                        .arg(window->width());
    return failures;
}

} // namespace gwtest
