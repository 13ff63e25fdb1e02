#pragma once

class QWidget;

// Marks a widget that hosts a foreign control (a gauge); translation leaves it alone.
constexpr const char* kControlHostProperty = "gwControlHost";

// Puts a window's text, and with includeChildren the texts of its controls, through
// Translate. A combo box has each item translated instead of its text. The controls
// are the window's direct children; plain containers (group boxes, frames, bare
// widgets) that Qt puts between a dialog and its controls do not count as a level,
// while a nested dialog or page translates itself. Returns whether anything was
// translated. With its children, a control that takes input and has neither a text nor a
// name of its own gets the caption before it as its label, which names it.
bool TranslateWindow(QWidget* window, bool includeChildren);
