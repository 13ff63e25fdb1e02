/*
 * Dialog for the engine's four SNMP trap destinations, built on CEngineSettingsDlg. The
 * constructor binds each row's three edits by control id, then limits and validates them. It shows
 * a blank default entry in every row and starts the exchange with "1351", expecting 1350. onAnswer
 * shows any answer that parses. accept completes the typed values, shows them back, and hands the
 * duplicate check and the set message to sendOrShow.
 */
#include "settings/snmpsetupdlg.h"

#include "shell/dialogcontrols.h"
#include "shell/wirevalidators.h"
#include "ui_snmpsetupdlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Port numbers 0 to 65535, refused as they are typed beyond that.
QValidator* portValidator(QObject* parent)
{
    // Any value of up to four digits is allowed, while five-digit values are limited by each
    // alternative to 65535. For example, "65536" matches none of them.
    static const QRegularExpression port(QStringLiteral(
        "[0-9]{0,4}|[0-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5]"));
    return new QRegularExpressionValidator(port, parent);
}

} // namespace

CSnmpSetupDlg::CSnmpSetupDlg(MessageDispatcher* dispatcher, QWidget* parent)
    : CEngineSettingsDlg(dispatcher, parent)
{
    Ui::CSnmpSetupDlg ui;
    ui.setupUi(this);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const SnmpSettings::RowIds& ids = SnmpSettings::kRowIds[i];
        Row& row = m_rows[i];
        row.destination = controlById<QLineEdit>(this, ids.destination);
        row.community = controlById<QLineEdit>(this, ids.community);
        row.port = controlById<QLineEdit>(this, ids.port);
        for (QLineEdit* text : {row.destination, row.community}) {
            text->setMaxLength(SnmpSettings::kMaxLength);
            text->setValidator(WireValidators::text(text));
        }
        // The port edit's length matches kMaxPortDigits, so the edit and portShown agree on five
        // digits.
        row.port->setMaxLength(SnmpSettings::kMaxPortDigits);
        row.port->setValidator(portValidator(row.port));
    }
    // Rows show blank entries with the default community and port until the engine answers.
    showSettings(SnmpSettings());
    start({1350}, "1351");
}

SnmpSettings CSnmpSetupDlg::settings() const
{
    SnmpSettings settings;
    for (size_t i = 0; i < m_rows.size(); ++i)
        settings.entries[i] = {m_rows[i].destination->text(), m_rows[i].community->text(),
                               m_rows[i].port->text()};
    return settings;
}

void CSnmpSetupDlg::accept()
{
    // Defaults are filled before the check, so an empty community and the default community
    // compare as equal.
    const SnmpSettings values = completedSnmpSettings(settings());
    // The completed values are shown before sending, so the edits hold what is checked and sent,
    // also when a duplicate keeps the dialog open.
    showSettings(values);
    sendOrShow(checkSnmpSettings(values), snmpSetMessage(values));
}

void CSnmpSetupDlg::onAnswer(int, std::string_view rest)
{
    // An answer that does not parse is ignored: the edits keep their contents and answerShown is
    // not called.
    if (const std::optional<SnmpSettings> answer = parseSnmpAnswer(rest)) {
        showSettings(*answer);
        answerShown();
    }
}

QList<QWidget*> CSnmpSetupDlg::editingControls() const
{
    QList<QWidget*> controls;
    for (const Row& row : m_rows)
        controls << row.destination << row.community << row.port;
    return controls;
}

void CSnmpSetupDlg::showSettings(const SnmpSettings& settings)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].destination->setText(settings.entries[i].destination);
        m_rows[i].community->setText(settings.entries[i].community);
        m_rows[i].port->setText(settings.entries[i].port);
    }
}
