#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

// The picture shown while the console connects. It exists only when a splash bitmap
// could be loaded.
class SplashWindow : public QDialog {
    Q_OBJECT
public:
    static std::unique_ptr<SplashWindow> create(const QString& consoleDirectory,
                                                const QString& driverName);

    const QImage& bitmap() const { return m_bitmap; }

private:
    explicit SplashWindow(QImage bitmap);

    QImage m_bitmap;
};
