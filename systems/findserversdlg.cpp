/*
 * Searches the /24 subnet of a host name or address for port managers and lists those that named a
 * port. start() resolves the input, then runs CNetProbe::Scan, which serves events while it waits.
 * m_scanning guards against a second start or an accept during a scan, and done() cancels the
 * probe so start() unwinds without touching the closing dialog. In single choice at most one row
 * stays selected, while multiple choice allows many, and accept() flags the chosen records in
 * results().
 */
#include "systems/findserversdlg.h"

#include "platform/system/systeminfo.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_findserversdlg.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// An address with its numbers padded to three places, as the address edit shows it.
QString paddedAddress(quint32 v)
{
    return QString::asprintf("%3d.%3d.%3d.%3d", int(v >> 24), int((v >> 16) & 0xFF),
                             int((v >> 8) & 0xFF), int(v & 0xFF));
}

// Gives the first IPv4 address of a look-up, padded, or an empty text when the answer holds none.
QString paddedIpv4Of(const QHostInfo& info)
{
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return paddedAddress(address.toIPv4Address());
    }
    return {};
}

} // namespace

QString foundServerLine(const FoundServer& server)
{
    if (server.name.isEmpty())
        return QStringLiteral("%1 %2 %3")
            .arg(server.address, Translate("on port"))
            .arg(server.port);
    return QStringLiteral("%1 <%2> %3 %4")
        .arg(server.address, server.name, Translate("on port"))
        .arg(server.port);
}

CFindServersDlg::CFindServersDlg(QWidget* parent, int service, bool singleChoice,
                                 CNetProbe::Settings probe)
    : QDialog(parent), m_probe(probe), m_service(service), m_singleChoice(singleChoice)
{
    Ui::CFindServersDlg ui;
    ui.setupUi(this);
    m_byName = controlById<QRadioButton>(this, 1022);
    m_byAddress = controlById<QRadioButton>(this, 1021);
    m_name = controlById<QLineEdit>(this, 1003);
    m_address = controlById<QLineEdit>(this, 1004);
    m_start = controlById<QPushButton>(this, 1000);
    m_ok = controlById<QPushButton>(this, 1);
    m_list = controlById<QListWidget>(this, 1005);
    m_progress = controlById<QProgressBar>(this, 1020);
    setWindowTitle(singleChoice ? QStringLiteral(GW_TEXT("Find Network Alert Log Servers"))
                                : QStringLiteral(GW_TEXT("Find Systems")));
    m_ok->setText(singleChoice ? QStringLiteral(GW_TEXT("Select"))
                               : QStringLiteral(GW_TEXT("Add")));
    TranslateWindow(this, true);
    m_ok->setEnabled(false);
    m_name->setText(platform::computerName());
    // This computer's address follows from its name; the dialog does not wait for it.
    QHostInfo::lookupHost(m_name->text(), this, [this](const QHostInfo& info) {
        // The answer is dropped once start() has run or the operator has typed into the address
        // edit, so it never overwrites an address in use.
        if (m_ownAddressPending && !m_address->isModified())
            m_address->setText(paddedIpv4Of(info));
    });
    m_progress->hide();

    connect(m_byName, &QRadioButton::clicked, this, [this] { useAddress(false); });
    connect(m_byAddress, &QRadioButton::clicked, this, [this] { useAddress(true); });
    connect(m_start, &QPushButton::clicked, this, &CFindServersDlg::start);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CFindServersDlg::onSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Each host the scan passes advances the bar by one, against the range of kMaxHosts that
    // start() sets.
    m_probe.setProgress([this] { m_progress->setValue(m_progress->value() + 1); });
}

void CFindServersDlg::useAddress(bool byAddress)
{
    m_byAddress->setChecked(byAddress);
    m_byName->setChecked(!byAddress);
    m_name->setEnabled(!byAddress);
    m_address->setEnabled(byAddress);
}

void CFindServersDlg::start()
{
    // start() serves events while it waits, so a second click can arrive during a scan; that click
    // is ignored.
    if (m_scanning)
        return;
    m_scanning = true;
    m_ownAddressPending = false;
    m_results.clear();
    m_list->clear();
    m_lastSelected = -1;
    m_start->setEnabled(false);
    m_ok->setEnabled(false);

    QString address = m_address->text();
    if (m_byAddress->isChecked()) {
        // The edit holds the padded form, so its spaces go before the reverse look-up; a name that
        // is found replaces the name edit's text.
        const QString name = m_probe.nameOf(QString(address).remove(QLatin1Char(' ')));
        if (m_probe.cancelled())
            return;
        if (!name.isEmpty())
            m_name->setText(name);
    } else {
        const std::optional<quint32> resolved = m_probe.addressOf(m_name->text());
        if (m_probe.cancelled())
            return; // the dialog ended while the name was looked up
        // An unresolved name re-enables Start and clears the scanning flag, so the operator can
        // correct it and try again.
        if (!resolved) {
            QMessageBox::information(this, windowTitle(), Translate("Bad System Name."));
            m_start->setEnabled(true);
            m_scanning = false;
            return;
        }
        address = paddedAddress(*resolved);
        m_address->setText(address);
    }
    address.remove(QLatin1Char(' '));
    m_progress->setRange(0, CNetProbe::kMaxHosts);
    m_progress->setValue(0);
    m_progress->show();

    QList<FoundServer> found;
    // The mask is fixed, so at most hosts .1 to .254 of the address's subnet are probed.
    m_probe.Scan(address, QStringLiteral("255.255.255.0"), m_service, found);
    if (m_probe.cancelled())
        return; // the dialog has ended; what came meanwhile is not used
    m_results = found;
    for (const FoundServer& server : m_results)
        m_list->addItem(foundServerLine(server));
    m_progress->hide();
    m_start->setEnabled(true);
    m_scanning = false;
}

void CFindServersDlg::onSelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (m_singleChoice) {
        int newest = -1;
        for (QListWidgetItem* item : selected) {
            // In single choice, newest is a selected row other than the remembered one. For
            // example, with row 2 remembered and row 5 added, newest is 5 and row 2 is deselected,
            // with the list's signals blocked so this handler is not re-entered.
            if (m_list->row(item) != m_lastSelected)
                newest = m_list->row(item);
        }
        if (newest >= 0 && m_lastSelected >= 0) {
            const QSignalBlocker quiet(m_list);
            m_list->item(m_lastSelected)->setSelected(false);
        }
        // An empty selection forgets the remembered row; otherwise the remembered row moves to the
        // newest one, or stays as it was.
        m_lastSelected = selected.isEmpty() ? -1 : (newest >= 0 ? newest : m_lastSelected);
    }
    m_ok->setEnabled(!m_list->selectedItems().isEmpty());
}

void CFindServersDlg::accept()
{
    // A double-click or OK during a scan does nothing.
    if (m_scanning)
        return;
    if (m_singleChoice) {
        if (m_results.isEmpty())
            return;
        // With results but no remembered row, the dialog still closes as accepted, with no record
        // chosen.
        if (m_lastSelected >= 0)
            m_results[m_lastSelected].chosen = true;
    } else {
        for (QListWidgetItem* item : m_list->selectedItems())
            m_results[m_list->row(item)].chosen = true;
    }
    QDialog::accept();
}

void CFindServersDlg::done(int result)
{
    // Cancelling makes the probe's pending waits return, so the start() call still on the stack
    // unwinds without updating the dialog.
    if (m_scanning) {
        m_probe.cancel();
        m_scanning = false;
    }
    QDialog::done(result);
}
