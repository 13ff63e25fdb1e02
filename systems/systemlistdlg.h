#pragma once

#include "systems/netprobe.h"
#include "systems/systemlist.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class CListCtrlExt;
class ConsoleSettings;
class QPushButton;

// "Configure System List": the systems of the settings file in a grid whose "Port" and
// "Description" cells are edited in place. The grid is a working copy; only OK writes
// the list, in one replacement of the file.
class CSystemListDlg : public QDialog {
    Q_OBJECT
public:
    // Lets the application close the dialog (result 5) when the engine is lost or the
    // system switched; nothing is saved then.
    using RegisterDialog = std::function<void(QDialog*)>;

    CSystemListDlg(ConsoleSettings& settings, const RegisterDialog& registerDialog,
                   QWidget* parent = nullptr);
    // With a name: its row is selected at opening, and OK replaces the name with the
    // system of the focused row.
    CSystemListDlg(ConsoleSettings& settings, const RegisterDialog& registerDialog,
                   const QString& name, QWidget* parent = nullptr);

    const SystemList& systems() const { return m_systems; }
    bool contains(const QString& name) const { return m_systems.contains(name); }
    // Adds or updates a row as SystemList::addRow does and selects it; the grid follows.
    // False when nothing was added (an empty name).
    bool addRow(const QString& name, const QString& port, const QString& description,
                bool updateExisting);
    // The name handed back: the focused row's system after OK, else the one passed.
    QString name() const { return m_name.value_or(QString()); }

    CListCtrlExt* grid() const { return m_grid; }
    // "Add": runs Add System.
    void addSystem();
    // "Auto Discover": searches the subnet and adds the systems the operator picks.
    void autoDiscover();
    // Adds each chosen server by name (its address when it has none); a system already
    // listed only takes the port found.
    void addDiscovered(const QList<FoundServer>& servers);
    // How Auto Discover searches; the installation's port manager port by default.
    void setProbeSettings(const CNetProbe::Settings& settings) { m_probeSettings = settings; }
    // "Delete": asks, then deletes the focused row (row 0 when none has the focus).
    void deleteSystem();

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adjustColumns();
    int focusedRow() const;
    void selectAfterChange();

    ConsoleSettings& m_settings;
    RegisterDialog m_register;
    CNetProbe::Settings m_probeSettings;
    std::optional<QString> m_name;
    SystemList m_systems;
    CListCtrlExt* m_grid = nullptr;
    QPushButton* m_delete = nullptr;
};
