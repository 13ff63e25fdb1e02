#pragma once

#include "console/menucommands.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
#include <QMenu>
#include <QMenuBar>
class QWidget;

// The main window's menu bar, built from the menu's definition with translated texts.
// It is rebuilt whole when the engine level, the UPS type or the language changes, and
// reports each chosen command by its identifier.
class CConsoleMenu : public QObject {
    Q_OBJECT
public:
    // The menu bar is a child of the window; F1 on the window asks for help.
    explicit CConsoleMenu(QWidget* window);
    ~CConsoleMenu() override;

    QMenuBar* menuBar() const { return m_menuBar; }

    // Drops every pop-up and builds the menu again, then sets the item states.
    void build(int engineLevel, const MenuStateFacts& facts);
    void updateStates(const MenuStateFacts& facts);

    // The log-in replies set these two items directly.
    void setItemEnabled(int id, bool enabled);
    // The check mark of the Display item of the shown tab (-1 for none).
    void setCheckedTab(int tab);
    int checkedTab() const { return m_checkedTab; }

    // The item of a command, or null when the menu has none.
    QAction* action(int id) const;
    // The translated titles of the menu bar's pop-ups, in order.
    QList<QMenu*> popups() const;

signals:
    void commandTriggered(int id);

private:
    void addNodes(QMenu* menu, const QList<MenuNode>& nodes);

    QPointer<QMenuBar> m_menuBar;
    QList<QPointer<QMenu>> m_popups;
    QHash<int, QAction*> m_actions;
    QAction* m_helpKey = nullptr;
    int m_checkedTab = -1;
};
