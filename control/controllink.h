#pragma once

#include "control/commandtable.h"
#include "control/outletconfiguration.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CExecuteCommandDlg;
class CShutdownClientsDlg;
class CScheduleCommandDlg;
class EngineConnection;
class QDialog;
class QWidget;

// The console's UPS control: it keeps what the engine says about its commands, takes
// over their messages for the life of the link and runs the control dialogs.
class ControlLink : public QObject {
    Q_OBJECT
public:
    // registerDialog is told of every dialog opened, so that a switch of systems can
    // close it.
    ControlLink(EngineConnection& link, std::function<void(QDialog*)> registerDialog);
    ~ControlLink() override;

    const CommandTable& commands() const { return m_commands; }
    const OutletConfiguration& outlets() const { return m_outlets; }

    // Runs Execute Command modally; returns its result.
    int executeCommand(QWidget* parent);
    // The dialog, registered and reached by the command list replies while it exists.
    std::unique_ptr<CExecuteCommandDlg> createExecuteDialog(QWidget* parent);
    int shutdownClients(QWidget* parent);
    // The schedule messages (701, 702, 703) reach the dialog while it exists.
    int scheduleCommand(QWidget* parent);
    std::unique_ptr<CScheduleCommandDlg> createScheduleDialog(QWidget* parent);
    std::unique_ptr<CShutdownClientsDlg> createShutdownClientsDialog(QWidget* parent);

signals:
    void outletsConfigured();
    // The output's state and the states of these outlets (indexes) may have changed.
    void outletStatesChanged(const QList<int>& outlets);

private:
    // Keeps a dialog within reach of the replies and registers it.
    template <typename Dialog>
    std::unique_ptr<Dialog> track(std::unique_ptr<Dialog> dialog, QPointer<Dialog>& slot);

    EngineConnection& m_link;
    std::function<void(QDialog*)> m_registerDialog;
    CommandTable m_commands;
    OutletConfiguration m_outlets;
    QPointer<CExecuteCommandDlg> m_executeDlg;
    QPointer<CShutdownClientsDlg> m_shutdownClientsDlg;
    QPointer<CScheduleCommandDlg> m_scheduleDlg;
};
