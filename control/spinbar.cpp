#include "control/spinbar.h"

#include <QScrollBar>

void useAsSpin(QScrollBar* bar, std::function<void(int step)> onStep)
{
    bar->setRange(-1000, 1000);
    bar->setValue(0);
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [bar, onStep](int value) {
        if (value == 0)
            return;
        {
            const QSignalBlocker quiet(bar);
            bar->setValue(0);
        }
        onStep(value < 0 ? 1 : -1);
    });
}
