#pragma once

class QFrame;
class QWidget;

namespace PageList {

// Gives a page the size of the frame it is shown in, so that the list it holds has its
// final width when its columns are laid out; returns the list's client width.
int clientWidthInFrame(QWidget* page, QFrame* list);

} // namespace PageList
