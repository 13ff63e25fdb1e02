#pragma once

#include "systems/netprobe.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The line a found server shows: "address <name> on port N", or without the name.
QString foundServerLine(const FoundServer& server);

// "Find Systems" (many hosts, service 0, OK reads "Add") or "Find Network Alert Log
// Servers" (one host, service 5, OK reads "Select"): searches the subnet of a name or
// address and lets the operator pick from what answered. After OK the chosen records
// carry their flag.
class CFindServersDlg : public QDialog {
    Q_OBJECT
public:
    CFindServersDlg(QWidget* parent, int service, bool singleChoice,
                    CNetProbe::Settings probe = {});

    const QList<FoundServer>& results() const { return m_results; }
    bool scanning() const { return m_scanning; }
    QListWidget* list() const { return m_list; }

    // Searches by the name, or with `byAddress` by the address, as the edits hold them.
    void useAddress(bool byAddress);
    void start();

    void accept() override;
    // Cancel, or a close from outside, ends a running scan first; nothing it finds
    // afterwards is used.
    void done(int result) override;

private:
    void onSelectionChanged();

    CNetProbe m_probe;
    int m_service;
    bool m_singleChoice;
    bool m_scanning = false;
    // This computer's address is still looked up and shown when it comes.
    bool m_ownAddressPending = true;
    int m_lastSelected = -1;
    QList<FoundServer> m_results;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byAddress = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_ok = nullptr;
    QListWidget* m_list = nullptr;
    QProgressBar* m_progress = nullptr;
};
