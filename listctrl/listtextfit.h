#pragma once

#include <QString>

#include <functional>

class QFontMetrics;

// A cell text shortened to its column: characters go from the end and "..." is
// appended until the text plus the margin fits the width (or one character is left).
struct FittedText {
    QString text;
    bool shortened = false;
};

using TextMeasure = std::function<int(const QString&)>;

FittedText FitText(const QString& text, int width, int margin, const TextMeasure& extent);
FittedText FitText(const QString& text, int width, int margin, const QFontMetrics& metrics);

// A column's alignment holds only for a text shown whole; a shortened text is
// left-aligned so that its start stays readable.
int FittedAlignment(int columnAlignment, const FittedText& fitted);
