#pragma once

#include <QDialog>
#include <QStringList>

#include <string_view>

class QListWidget;

// The names of a shutdown clients reply (121): its non-empty pieces, at most kMaxNames
// of at most kMaxNameLength characters each.
QStringList shutdownClientNames(std::string_view rest);

// "Shutdown Clients": the computers the engine would shut down, as it lists them now.
class CShutdownClientsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxNames = 1000;
    static constexpr int kMaxNameLength = 64;

    explicit CShutdownClientsDlg(QWidget* parent = nullptr);

    // The engine's list: sorted lines, or "(None)".
    void showClients(const QStringList& names);
    QStringList lines() const;

private:
    QListWidget* m_list = nullptr;
};
