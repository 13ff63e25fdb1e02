#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class ConsoleSettings;
class EngineConnection;
class EngineLinkHost;
class QComboBox;

// Lets the operator pick the system to connect to, whenever the link cannot be made or
// is lost. OK connects; it ends the dialog only when the connect succeeded.
class CSelectSystemDlg : public QDialog {
    Q_OBJECT
public:
    CSelectSystemDlg(EngineConnection& connection, ConsoleSettings& settings, EngineLinkHost& host,
                     const QString& message, QWidget* parent = nullptr);
    ~CSelectSystemDlg() override;

    QComboBox* systemBox() const { return m_systems; }
    // The Configure System List dialog: gets the chosen text, gives the one to select.
    static void setSystemListEditor(std::function<QString(QWidget*, const QString&)> editor);

    // OK with a typed or chosen name.
    bool chooseSystem(QString name);
    // Cancel: true when the dialog ended.
    bool cancel();

    void reject() override { cancel(); }

private:
    void fillSystems(const QString& select);
    void editSystemList();

    EngineConnection& m_connection;
    ConsoleSettings& m_settings;
    EngineLinkHost& m_host;
    QComboBox* m_systems = nullptr;
    bool m_watchdogWasEnabled = false;
};
