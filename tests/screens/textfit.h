#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace gwtest {

// A text that does not show whole in its control: which control (its ctrlId, or its
// object name), the text, and the room it needs and has, in pixels.
struct ClippedText {
    QString control;
    QString text;
    int needs = 0;
    int has = 0;
};

// The texts of a window that do not fit their controls, in the controls' own fonts:
// labels (one line each; word-wrapped and rich-text labels and pictures are left out),
// push buttons, check boxes, radio buttons, group box titles, tab titles (and a tab row
// that needs scroll arrows) and list column headings. Hidden controls are left out, and
// so are those in `elidedOnPurpose` (ctrlIds or object names of controls that cut their
// text themselves).
QList<ClippedText> clippedTexts(QWidget* window, const QStringList& elidedOnPurpose = {});

// Whether a window is as wide as its caption needs (captionWidth).
bool captionFits(const QWidget* window, int* needs = nullptr);

} // namespace gwtest
