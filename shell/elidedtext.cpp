#include "shell/elidedtext.h"

#include <QLabel>

#include <algorithm>

void setElidedText(QLabel* label, const QString& text)
{
    // A label that wraps its lines shows a long text on more of them.
    if (label->wordWrap()) {
        label->setText(text);
        label->setToolTip({});
        label->setAccessibleName({});
        return;
    }
    const int room =
        label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, room);
    const bool cut = shown != text;
    label->setText(shown);
    label->setToolTip(cut ? text : QString());
    label->setAccessibleName(cut ? text : QString());
}
