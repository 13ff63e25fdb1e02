#pragma once

class QLabel;
class QString;

// Shows a text in a label of fixed size: a text wider than the label (one that does not
// wrap its lines, or has a word wider than the label, as a long compound word is) is cut
// at its end with "…", and the whole text is then the label's
// tooltip and its accessible name, so the mouse and assistive technology still get all
// of it.
void setElidedText(QLabel* label, const QString& text);
