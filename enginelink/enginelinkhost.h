#pragma once

class QWidget;

// What the engine link asks of the windows around it. The main window implements it;
// every call has a do-nothing default so a test can override only what it watches.
class EngineLinkHost {
public:
    virtual ~EngineLinkHost() = default;

    virtual QWidget* dialogParent() { return nullptr; }
    virtual void refreshCaption() {}
    virtual void refreshStatusBar() {}
    // The menu and the tab names depend on these.
    virtual void engineLevelChanged() {}
    virtual void logInStateChanged() {}
    virtual void upsTypeChanged() {}
    virtual void destroySplash() {}
    virtual void rearmSplash(int /*milliseconds*/) {}
    virtual void bringToFront() {}
    // Every open tool dialog ends with result 5.
    virtual void closeAllToolDialogs() {}
    // Ends the console: tool dialogs closed, current tab left, main window ended with 3.
    virtual void exitConsole() {}
    // Ends the main window with a result (2 when the first connection is given up).
    virtual void endMainWindow(int /*result*/) {}
    // The current page is told what changed in the picture of the UPS.
    virtual void variableChanged(int /*variable*/) {}
    virtual void metersChanged() {}
    virtual void summaryChanged() {}
    virtual void contactsChanged() {}
};
