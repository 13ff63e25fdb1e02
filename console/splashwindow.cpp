/*
 * Builds the console's splash dialog only when an installation splash bitmap loads, and shows that
 * bitmap unscaled and centred on the dialog's screen.
 */
#include "console/splashwindow.h"

#include "shell/dialogcontrols.h"
#include "shell/installationbitmap.h"
#include "ui_splashwindow.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>

std::unique_ptr<SplashWindow> SplashWindow::create(const QString& consoleDirectory,
                                                   const QString& driverName)
{
    QImage bitmap = loadInstallationBitmap(
        consoleDirectory, driverName, QStringLiteral("Splash.bmp"), QStringLiteral("VXSplash.bmp"));
    // A bitmap that fails to load gives no window at all, so callers must check for a null
    // pointer.
    if (bitmap.isNull())
        return nullptr;
    return std::unique_ptr<SplashWindow>(new SplashWindow(std::move(bitmap)));
}

SplashWindow::SplashWindow(QImage bitmap) : m_bitmap(std::move(bitmap))
{
    Ui::SplashWindow ui;
    ui.setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Locks the dialog at the form's designed size, so the picture never resizes it.
    setFixedSize(size());
    // Unscaled from the top-left corner, clipped to the picture control.
    auto* picture = controlById<QLabel>(this, 1280);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setPixmap(QPixmap::fromImage(m_bitmap));
    // Without a screen the dialog stays where it was placed.
    if (const QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());
}
