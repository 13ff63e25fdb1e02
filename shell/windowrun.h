#pragma once

class QDialog;

// Shows a window and waits until it ends (done, accept, reject or its close box), with the
// result it ended with. Unlike exec() it does not make the window modal: the windows the
// console opens beside it (the help, the broadcast boxes) come to the front and take the
// mouse and keyboard while it runs.
int runWindow(QDialog& window);
