/*
 * "Setup Email" built on CEngineSettingsDlg. The constructor shows the defaults and calls start,
 * which sends 1301 and routes 1300 answers to onAnswer. OK reads the three edits, checks them and
 * sends 1302 through sendOrShow.
 */
#include "settings/emailsetupdlg.h"

#include "shell/dialogcontrols.h"
#include "shell/wirevalidators.h"
#include "ui_emailsetupdlg.h"

#include <QLineEdit>
#include <QPushButton>

CEmailSetupDlg::CEmailSetupDlg(MessageDispatcher* dispatcher, QWidget* parent)
    : CEngineSettingsDlg(dispatcher, parent)
{
    Ui::CEmailSetupDlg ui;
    ui.setupUi(this);
    m_server = controlById<QLineEdit>(this, EmailSettings::kMailServerId);
    m_to = controlById<QLineEdit>(this, EmailSettings::kToId);
    m_from = controlById<QLineEdit>(this, EmailSettings::kFromId);
    // Each edit is held to the engine's text length and to the wire validator, which limits what
    // can reach the comma-separated message.
    for (QLineEdit* edit : {m_server, m_to, m_from}) {
        edit->setMaxLength(EmailSettings::kMaxLength);
        edit->setValidator(WireValidators::text(edit));
    }
    // Defaults are shown first, so an engine that never answers still leaves filled fields.
    showSettings(EmailSettings());
    // start comes last because it enables the controls that editingControls returns, which must
    // already be found.
    start({1300}, "1301");
}

EmailSettings CEmailSetupDlg::settings() const
{
    return {m_server->text(), m_to->text(), m_from->text()};
}

void CEmailSetupDlg::accept()
{
    const EmailSettings values = settings();
    sendOrShow(checkEmailSettings(values), emailSetMessage(values));
}

void CEmailSetupDlg::onAnswer(int, std::string_view rest)
{
    // An answer that cannot be parsed is ignored, and the wait cursor then lasts until the
    // timeout.
    if (const std::optional<EmailSettings> answer = parseEmailAnswer(rest)) {
        showSettings(*answer);
        answerShown();
    }
}

QList<QWidget*> CEmailSetupDlg::editingControls() const
{
    return {m_server, m_to, m_from};
}

void CEmailSetupDlg::showSettings(const EmailSettings& settings)
{
    m_server->setText(settings.mailServer);
    m_to->setText(settings.to);
    m_from->setText(settings.from);
}
