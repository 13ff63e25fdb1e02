#pragma once

#include "enginelink/engineconnection.h"

#include <QDialog>
#include <QString>

#include <functional>

class ConsoleSettings;
class QComboBox;

// Lets the operator pick the system to connect to, whenever the link cannot be made or
// is lost. OK starts the connection; the dialog ends when it is made and stays (with
// the focus on Cancel) when it fails.
class CSelectSystemDlg : public QDialog {
    Q_OBJECT
public:
    CSelectSystemDlg(EngineConnection& link, ConsoleSettings& settings, const QString& message,
                     QWidget* parent = nullptr);
    ~CSelectSystemDlg() override;

    QComboBox* systemBox() const { return m_systems; }
    // The Configure System List dialog: gets the chosen text, gives the one to select.
    static void setSystemListEditor(std::function<QString(QWidget*, const QString&)> editor);

    // OK with a typed or chosen name: false when the name is refused, true when the
    // connection was started.
    bool chooseSystem(QString name);
    bool isConnecting() const { return m_connecting; }
    // Cancel: true when the dialog ended.
    bool cancel();

    void reject() override { cancel(); }

private:
    void fillSystems(const QString& select);
    void editSystemList();
    void onConnectFinished(EngineConnection::ConnectOutcome outcome);
    void setConnecting(bool connecting);

    EngineConnection& m_link;
    ConsoleSettings& m_settings;
    QComboBox* m_systems = nullptr;
    bool m_watchdogWasEnabled = false;
    bool m_connecting = false;
};
