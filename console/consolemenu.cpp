/*
 * Builds the window's menu bar from the tree that menuTree gives for an engine level, translating
 * every text. It keeps a map from each command identifier to its action so that states and check
 * marks can be set later. Every chosen item, and the F1 shortcut, leaves through commandTriggered
 * with its identifier. Each build deletes the old pop-ups, then puts back the remembered checked
 * tab and the item states, so both carry over into the new menu.
 */
#include "console/consolemenu.h"

#include "shell/languagetable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

CConsoleMenu::CConsoleMenu(QWidget* window) : QObject(window), m_menuBar(new QMenuBar(window))
{
    // The F1 action hangs on the window, not on the menu bar, so the menu bar's clear() in build
    // never removes it and it is not kept in m_actions.
    m_helpKey = new QAction(window);
    m_helpKey->setShortcut(QKeySequence::HelpContents);
    m_helpKey->setShortcutContext(Qt::WindowShortcut);
    connect(m_helpKey, &QAction::triggered, this,
            [this] { emit commandTriggered(MenuCommand::kHelpKey); });
    window->addAction(m_helpKey);
}

CConsoleMenu::~CConsoleMenu()
{
    for (const QPointer<QMenu>& popup : std::as_const(m_popups))
        delete popup.data();
}

void CConsoleMenu::build(int engineLevel, const MenuStateFacts& facts)
{
    // The bar is a child of the window and may be gone first; the QPointer then reads null and
    // nothing is built.
    if (!m_menuBar)
        return;
    m_menuBar->clear();
    // The actions belong to the pop-ups deleted next, so the map is emptied rather than left
    // holding pointers to deleted items.
    m_actions.clear();
    for (const QPointer<QMenu>& popup : std::as_const(m_popups))
        delete popup.data();
    m_popups.clear();
    for (const MenuNode& node : menuTree(engineLevel)) {
        auto* popup = new QMenu(Translate(node.text), m_menuBar);
        m_popups.append(popup);
        addNodes(popup, node.children);
        m_menuBar->addMenu(popup);
    }
    setCheckedTab(m_checkedTab);
    updateStates(facts);
    m_menuBar->update();
}

void CConsoleMenu::addNodes(QMenu* menu, const QList<MenuNode>& nodes)
{
    for (const MenuNode& node : nodes) {
        switch (node.kind) {
        case MenuNode::Separator:
            menu->addSeparator();
            break;
        case MenuNode::Popup: {
            QMenu* sub = menu->addMenu(Translate(node.text));
            addNodes(sub, node.children);
            break;
        }
        case MenuNode::Item: {
            QAction* item = menu->addAction(Translate(node.text));
            const int id = node.id;
            item->setData(id);
            // Only the items that show a tab get a check mark; tabForCommand is negative for every
            // other command.
            if (tabForCommand(id) >= 0)
                item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, id] {
                // The check mark follows the shown tab, not the click.
                setCheckedTab(m_checkedTab);
                emit commandTriggered(id);
            });
            m_actions.insert(id, item);
            break;
        }
        }
    }
}

void CConsoleMenu::updateStates(const MenuStateFacts& facts)
{
    const QMap<int, bool> states = menuItemStates(facts);
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        setItemEnabled(it.key(), it.value());
}

void CConsoleMenu::setItemEnabled(int id, bool enabled)
{
    if (QAction* item = action(id))
        item->setEnabled(enabled);
}

void CConsoleMenu::setCheckedTab(int tab)
{
    m_checkedTab = tab;
    // Tabs 0 to 5 are walked; a tab whose command has no item in the current menu is skipped.
    for (int t = 0; t < 6; ++t) {
        if (QAction* item = action(commandForTab(t)))
            item->setChecked(t == tab);
    }
}

QAction* CConsoleMenu::action(int id) const
{
    return m_actions.value(id, nullptr);
}

QList<QMenu*> CConsoleMenu::popups() const
{
    QList<QMenu*> list;
    for (const QPointer<QMenu>& popup : m_popups) {
        if (popup)
            list.append(popup.data());
    }
    return list;
}
