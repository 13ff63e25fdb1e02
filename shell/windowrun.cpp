/*
 * Runs a dialog without modality in a local event loop, returning the code its finished signal
 * carried, or 0 if none arrived.
 */
#include "shell/windowrun.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

int runWindow(QDialog& window)
{
    QEventLoop loop;
    int result = 0;
    const QPointer<QDialog> guard(&window);
    const auto connection = QObject::connect(&window, &QDialog::finished, &loop, [&](int ended) {
        result = ended;
        loop.quit();
    });
    window.setModal(false);
    window.show();
    loop.exec(QEventLoop::DialogExec);
    if (guard)
        QObject::disconnect(connection);
    return result;
}
