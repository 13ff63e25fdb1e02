/*
 * Runs the Log In dialog: it checks the fields, sends the credentials through the engine
 * connection and stays open for logInAnswered, which ends it or, in the larger form, clears it to
 * ask again. The small form, opened without a message, ends with kRefused on a refusal, and offer
 * answers that with one run of the larger form. A file-level QPointer remembers the last dialog
 * built, so closeOpen can end it from outside.
 */
#include "console/logindlg.h"

#include "enginelink/engineconnection.h"
#include "enginelink/registration.h"
#include "shell/captionrule.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_logindlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// Set by each constructor; QPointer turns null when the dialog is destroyed, so closeOpen does
// nothing once it is gone.
QPointer<CLogInDlg> g_open;
}

CLogInDlg::CLogInDlg(EngineConnection& connection, const QString& message, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_large(!message.isEmpty())
{
    Ui::CLogInDlg ui;
    ui.setupUi(this);
    setProperty("resourceId", m_large ? 162 : 161);
    m_name = controlById<QLineEdit>(this, 1007);
    m_password = controlById<QLineEdit>(this, 1010);
    m_message = controlById<QLabel>(this, 1125);
    TranslateWindow(this, true);
    m_message->setVisible(m_large);
    m_message->setText(message);
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &CLogInDlg::submit);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_connection, &EngineConnection::logInAnswered, this, &CLogInDlg::answered);
    g_open = this;
}

CLogInDlg::~CLogInDlg() = default;

void CLogInDlg::closeOpen(int result)
{
    if (g_open)
        g_open->done(result);
}

int CLogInDlg::offer(EngineConnection& connection, const QString& message, QWidget* parent)
{
    int result = run(connection, message, parent);
    // Only one retry is made: the larger form does not end on a refusal but clears itself and asks
    // again, so the second run ends only by acceptance, cancelling or closeOpen.
    if (result == kRefused)
        result =
            run(connection, Translate("Your attempt to log in was unsuccessful, please try again"),
                parent);
    return result;
}

int CLogInDlg::run(EngineConnection& connection, const QString& message, QWidget* parent)
{
    CLogInDlg dialog(connection, message, parent);
    return dialog.exec();
}

QString CLogInDlg::message() const
{
    return m_message->text();
}

QString CLogInDlg::missingField(const QString& name, const QString& password)
{
    if (name.isEmpty())
        return QStringLiteral(GW_TEXT("A name is required"));
    if (password.isEmpty())
        return QStringLiteral(GW_TEXT("A password is required"));
    return Registration::canSendCredentials(name, password)
               ? QString()
               : QStringLiteral(
                     GW_TEXT("This name and password cannot be sent to the server, please "
                             "use another password"));
}

void CLogInDlg::submit()
{
    const QString missing = missingField(m_name->text(), m_password->text());
    if (!missing.isEmpty()) {
        GwMessageBox::show(missing, this, QStringLiteral("Gridwarden"),
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
        (m_name->text().isEmpty() ? m_name : m_password)->setFocus();
        return;
    }
    // Each field is cut to kMaxField characters; the dialog stays open until the engine's answer
    // arrives through answered.
    m_connection.sendLogIn(m_name->text().left(kMaxField), m_password->text().left(kMaxField));
}

void CLogInDlg::answered(bool accepted)
{
    if (accepted) {
        done(QDialog::Accepted);
        return;
    }
    // The larger form keeps going: fields are cleared, the message says the attempt failed and the
    // name gets the focus.
    if (!m_large) {
        done(kRefused);
        return;
    }
    m_name->clear();
    m_password->clear();
    m_message->setText(Translate("Your attempt to log in was unsuccessful, please try again"));
    m_name->setFocus();
}
