#pragma once

#include "enginelink/enginelinkhost.h"

#include <QDialog>

class ConsoleApp;
class QLabel;
class QListWidget;
class QPushButton;

// The console's main window, run modally for the life of the console.
class CMainDlg : public QDialog, public EngineLinkHost {
    Q_OBJECT
public:
    // Result with which the main window ends when another process closes the console.
    static constexpr int kClosedByRequest = 3;

    explicit CMainDlg(ConsoleApp& app, QWidget* parent = nullptr);

    // Leaves the current tab, destroying its page.
    void leaveCurrentTab() {}

    // EngineLinkHost
    QWidget* dialogParent() override { return this; }
    void refreshCaption() override;
    void refreshStatusBar() override;
    void logInStateChanged() override;
    void destroySplash() override;
    void rearmSplash(int milliseconds) override;
    void bringToFront() override;
    void closeAllToolDialogs() override;
    void exitConsole() override;
    void endMainWindow(int result) override { done(result); }
    void variableChanged(int variable) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initialise();

    ConsoleApp& m_app;
    QLabel* m_status = nullptr;
    QListWidget* m_variables = nullptr;
    QPushButton* m_logIn = nullptr;
    QPushButton* m_logOut = nullptr;
    bool m_initialised = false;
};
