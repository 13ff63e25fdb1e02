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
