#pragma once

#include <functional>

class QScrollBar;

// A small vertical scroll bar used as a spin control: each arrow click reports a step
// of +1 (up) or -1 (down) and the bar returns to its middle.
void useAsSpin(QScrollBar* bar, std::function<void(int step)> onStep);
