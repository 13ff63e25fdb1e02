#include "shell/elidedtext.h"

#include <QLabel>
#include <QRegularExpression>

#include <algorithm>

void setElidedText(QLabel* label, const QString& text)
{
    const int room =
        label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
    // A label that wraps its lines shows a long text on more of them, as long as each word
    // fits a line (it breaks between words only).
    const QStringList words =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const bool wordsFit = std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
        return label->fontMetrics().horizontalAdvance(word) <= room;
    });
    if (label->wordWrap() && wordsFit) {
        label->setText(text);
        label->setToolTip({});
        label->setAccessibleName({});
        return;
    }
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, room);
    const bool cut = shown != text;
    label->setText(shown);
    label->setToolTip(cut ? text : QString());
    label->setAccessibleName(cut ? text : QString());
}
