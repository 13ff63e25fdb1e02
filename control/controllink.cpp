/*
 * Ties the engine's message dispatcher to the command table, the outlet configuration and the
 * control dialogs. The constructor installs handlers for the command list, outlet configuration,
 * outlet states and shutdown client messages, and the destructor removes those four. Every dialog
 * is made through track, which keeps a QPointer to it, so a handler reaches the dialog only while
 * it exists, and passes it to the register callback. The schedule dialog adds its own handlers for
 * 701 to 703 before it is built and removes them when it is destroyed.
 */
#include "control/controllink.h"

#include "control/executecommanddlg.h"
#include "control/schedulecommanddlg.h"
#include "control/shutdownclientsdlg.h"
#include "enginelink/engineconnection.h"

namespace {
constexpr int kCommandList = 351;
constexpr int kOutletConfiguration = 315;
constexpr int kOutletStates = 1375;
constexpr int kShutdownClients = 121;
} // namespace

ControlLink::ControlLink(EngineConnection& link, std::function<void(QDialog*)> registerDialog)
    : m_link(link), m_registerDialog(std::move(registerDialog))
{
    // The table is parsed inside the handler, so m_commands is current before the queued call
    // reaches the dialog.
    m_link.dispatcher().setHandler(kCommandList, [this](std::string_view rest) {
        m_commands.parse(rest);
        // The dialog refills after the handler, since it may have to tell the operator.
        if (m_executeDlg)
            QMetaObject::invokeMethod(m_executeDlg, &CExecuteCommandDlg::commandsDescribed,
                                      Qt::QueuedConnection);
        return MessageDispatcher::Continue;
    });
    m_link.dispatcher().setHandler(kOutletConfiguration, [this](std::string_view rest) {
        m_outlets.applyConfiguration(rest);
        emit outletsConfigured();
        return MessageDispatcher::Continue;
    });
    m_link.dispatcher().setHandler(kShutdownClients, [this](std::string_view rest) {
        if (m_shutdownClientsDlg)
            m_shutdownClientsDlg->showClients(shutdownClientNames(rest));
        return MessageDispatcher::Continue;
    });
    // An empty outlet states message changes nothing and emits no signal; the indexes applyStates
    // returns go out with the signal.
    m_link.dispatcher().setHandler(kOutletStates, [this](std::string_view rest) {
        if (!rest.empty())
            emit outletStatesChanged(m_outlets.applyStates(rest));
        return MessageDispatcher::Continue;
    });
}

// The handlers capture this, so they are taken off the dispatcher before this object is gone.
ControlLink::~ControlLink()
{
    for (const int code : {kCommandList, kOutletConfiguration, kOutletStates, kShutdownClients})
        m_link.dispatcher().removeHandler(code);
}

// The caller keeps ownership through the returned pointer; slot turns null by itself once the
// dialog is destroyed, which is what the handlers test.
template <typename Dialog>
std::unique_ptr<Dialog> ControlLink::track(std::unique_ptr<Dialog> dialog, QPointer<Dialog>& slot)
{
    slot = dialog.get();
    if (m_registerDialog)
        m_registerDialog(dialog.get());
    return dialog;
}

std::unique_ptr<CExecuteCommandDlg> ControlLink::createExecuteDialog(QWidget* parent)
{
    return track(std::make_unique<CExecuteCommandDlg>(m_commands, parent), m_executeDlg);
}

int ControlLink::executeCommand(QWidget* parent)
{
    // The dialog lives only for this call: it is deleted when exec returns, which clears
    // m_executeDlg.
    return createExecuteDialog(parent)->exec();
}

std::unique_ptr<CShutdownClientsDlg> ControlLink::createShutdownClientsDialog(QWidget* parent)
{
    return track(std::make_unique<CShutdownClientsDlg>(parent), m_shutdownClientsDlg);
}

int ControlLink::shutdownClients(QWidget* parent)
{
    return createShutdownClientsDialog(parent)->exec();
}

std::unique_ptr<CScheduleCommandDlg> ControlLink::createScheduleDialog(QWidget* parent)
{
    // Registered before the dialog asks, so that no answer is missed.
    MessageDispatcher& d = m_link.dispatcher();
    const auto added = [this](std::string_view rest) {
        if (m_scheduleDlg)
            m_scheduleDlg->entryAdded(rest);
        return MessageDispatcher::Continue;
    };
    // 701 and 702 share one handler, and both reach entryAdded.
    d.setHandler(701, added);
    d.setHandler(702, added);
    d.setHandler(703, [this](std::string_view rest) {
        if (m_scheduleDlg)
            m_scheduleDlg->entryRemoved(rest);
        return MessageDispatcher::Continue;
    });
    auto dialog = std::make_unique<CScheduleCommandDlg>(m_commands, parent);
    // Tying removal to the dialog's destruction leaves the schedule messages unhandled once it
    // closes; the next dialog installs fresh handlers.
    connect(dialog.get(), &QObject::destroyed, this, [this] {
        for (const int code : {701, 702, 703})
            m_link.dispatcher().removeHandler(code);
    });
    return track(std::move(dialog), m_scheduleDlg);
}

int ControlLink::scheduleCommand(QWidget* parent)
{
    return createScheduleDialog(parent)->exec();
}
