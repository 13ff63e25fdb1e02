/*
 * Scans every descendant of the dialog and returns the first whose ctrlId property matches, or
 * null when none does.
 */
#include "shell/dialogcontrols.h"

#include <QVariant>

QWidget* controlById(QWidget* dialog, int ctrlId)
{
    if (!dialog)
        return nullptr;
    const QList<QWidget*> controls = dialog->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const QVariant id = control->property("ctrlId");
        if (id.isValid() && id.toInt() == ctrlId)
            return control;
    }
    return nullptr;
}
