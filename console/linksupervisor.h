#pragma once

#include "enginelink/engineconnection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CSelectSystemDlg;
class ConsoleSettings;
class QDialog;
class QWidget;

// Tells the operator what the engine link reports and lets them choose another system
// when the link cannot be made or is lost.
//
// Every report is taken up after the link's own handling has returned (the link's
// signals arrive queued), so no question or message runs inside a network handler;
// and at most one message of a kind is open at a time: what the same kind reports
// meanwhile is only logged. A hostile engine or peer therefore cannot stack windows.
class LinkSupervisor : public QObject {
    Q_OBJECT
public:
    // What the supervisor asks of the application around it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual QWidget* dialogParent() = 0;
        virtual void destroySplash() = 0;
        virtual void armSplash(int milliseconds) = 0;
        virtual void bringToFront() = 0;
        // Every open tool dialog ends with result 5.
        virtual void closeAllToolDialogs() = 0;
        // Tool dialogs closed, current tab left, main window ended with 3.
        virtual void exitConsole() = 0;
        // Ends the main window with a result (2 when the first connection is given up).
        virtual void endMainWindow(int result) = 0;
    };

    // Broadcast boxes open at once; the oldest makes way for a new one.
    static constexpr int kMaxBroadcastBoxes = 5;

    LinkSupervisor(EngineConnection& link, ConsoleSettings& settings, Host& host,
                   QObject* parent = nullptr);
    ~LinkSupervisor() override;

    // The main window's first connection: the current system on the stored port.
    void firstConnection();
    // Another process asks for another system (see ConsoleApp::switchSystem). False when
    // refused: a connection is being made, or the operator is being told of a failed one
    // or is choosing a system.
    bool switchSystem(const QString& system, int port);
    bool maySwitch() const;
    // The Select System dialog, modal; true when it ended connected. With a Select
    // System dialog already open only the message is shown.
    bool selectSystem(const QString& message = QString());
    CSelectSystemDlg* selectSystemDialog() const;

    // Broadcast boxes open now.
    int openBroadcastBoxes() const;

private:
    enum class AfterConnect { Nothing, FirstConnection, SwitchSystem };
    enum Kind { ConnectFailure, Refusal, VersionRefusal, Loss, SettingsFailure, KindCount };

    void onConnectFinished(EngineConnection::ConnectOutcome outcome, const QString& system,
                           int askedPort, int error);
    void onLost(bool notResponding);
    void onRegistrationRefused(int reason);
    void onVersionRefused(int major, int minor);
    void onBroadcast(const QString& sender, const QString& text);
    void onSplashTimeChanged(int milliseconds);
    void openSharedMemory();
    // A system-modal box of one kind, unless one of that kind is open already.
    void tell(Kind kind, const QString& text, unsigned flags);
    // Select System after a failure; not ending connected ends what failed.
    void offerAnotherSystem(const QString& message, bool endMainWindowOnCancel);

    EngineConnection& m_link;
    ConsoleSettings& m_settings;
    Host& m_host;
    AfterConnect m_afterConnect = AfterConnect::Nothing;
    bool m_open[KindCount] = {};
    QPointer<CSelectSystemDlg> m_selectSystem;
    QList<QPointer<QDialog>> m_broadcasts;
};
