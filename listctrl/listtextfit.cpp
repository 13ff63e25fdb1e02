/*
 * Shortens a text by dropping one character at a time from its end, measuring each shortened text
 * with "..." and the margin until it fits, and it leaves a surrogate pair whole.
 */
#include "listctrl/listtextfit.h"

#include <QFontMetrics>

namespace {
const QString kEllipsis = QStringLiteral("...");
}

FittedText FitText(const QString& text, int width, int margin, const TextMeasure& extent)
{
    // A text that fits, and an empty text, come back unchanged and not marked as shortened.
    if (text.isEmpty() || extent(text) + margin <= width)
        return {text, false};
    const int ellipsis = extent(kEllipsis);
    qsizetype length = text.size();
    // Width 50, margin 4, 10 per character, "..." 15: "abcdef" needs 64, "abcde..." 69, "abcd..."
    // 59, and "abc..." 49 fits. Whatever the width, at least one character is kept.
    while (length > 1) {
        --length;
        // Never split a surrogate pair: half a character measures and draws as garbage.
        if (length > 1 && text.at(length - 1).isHighSurrogate())
            --length;
        if (extent(text.left(length)) + ellipsis + margin <= width)
            break;
    }
    return {text.left(length) + kEllipsis, true};
}

FittedText FitText(const QString& text, int width, int margin, const QFontMetrics& metrics)
{
    return FitText(text, width, margin,
                   [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
}

int FittedAlignment(int columnAlignment, const FittedText& fitted)
{
    if (fitted.shortened)
        return Qt::AlignLeft;
    // Only the horizontal bits are kept; callers add the vertical flags.
    return columnAlignment & Qt::AlignHorizontal_Mask;
}
