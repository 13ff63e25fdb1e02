#pragma once

#include <QDialog>

class ConsoleApp;
class QLabel;

// The console's main window, run modally for the life of the console.
class CMainDlg : public QDialog {
    Q_OBJECT
public:
    // Result with which the main window ends when another process closes the console.
    static constexpr int kClosedByRequest = 3;

    explicit CMainDlg(ConsoleApp& app, QWidget* parent = nullptr);

    // Applies the caption rule: the window's base text, " - " and the system.
    void refreshCaption();
    // Leaves the current tab, destroying its page.
    void leaveCurrentTab() {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initialise();

    ConsoleApp& m_app;
    QLabel* m_status = nullptr;
    bool m_initialised = false;
};
