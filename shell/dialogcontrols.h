#pragma once

#include <QWidget>

// Dialog templates give each control its resource id in the "ctrlId" property, so code
// finds controls by the ids the dialogs were designed with.
QWidget* controlById(QWidget* dialog, int ctrlId);

template <typename T> T* controlById(QWidget* dialog, int ctrlId)
{
    return qobject_cast<T*>(controlById(dialog, ctrlId));
}
