#pragma once

#include <QString>

// What a window's caption needs to show whole in the window manager's title bar: the text
// in a bold form of the application's font, the window's icon and its three buttons.
int captionWidth(const QString& caption);

// Keeps every dialog of the application at least as wide as its caption needs (up to the
// screen's width), when it is shown and whenever its caption changes.
void installCaptionWidthGuard();
