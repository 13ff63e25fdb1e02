#pragma once

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QWidget>

// Pictures for the notes are written only when GW_DOC_IMAGES names a directory.
inline void saveDocImage(QWidget* widget, const QString& name)
{
    const QString directory = qEnvironmentVariable("GW_DOC_IMAGES");
    if (directory.isEmpty())
        return;
    QDir().mkpath(directory);
    widget->grab().save(QDir(directory).filePath(name));
}

// Widget tests draw text in the font the project pins.
inline bool useDejaVuSans()
{
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    if (id < 0)
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    return true;
}
