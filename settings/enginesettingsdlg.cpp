/*
 * Base of the dialogs that edit settings held by the engine. start prepares the dialog, registers
 * a dispatcher handler for each answer code and sends the request. Answers reach the subclass's
 * onAnswer, which calls answerShown to end the wait and apply the log-in state again. OK ends in
 * sendOrShow. The destructor removes the handlers, so no answer reaches a destroyed dialog, and it
 * ends any wait still open.
 */
#include "settings/enginesettingsdlg.h"

#include "enginelink/captionfacts.h"
#include "enginelink/engineio.h"
#include "enginelink/messagedispatcher.h"
#include "settings/settingstext.h"
#include "shell/captionrule.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "wire/wiremessage.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {
// At most this long the wait cursor stays up when no answer comes.
constexpr int kLongestWait = 5000; // ms
} // namespace

CEngineSettingsDlg::CEngineSettingsDlg(MessageDispatcher* dispatcher, QWidget* parent)
    : QDialog(parent), m_dispatcher(dispatcher)
{}

CEngineSettingsDlg::~CEngineSettingsDlg()
{
    // The handlers capture this, so they are removed before the dialog goes away.
    releaseAnswers();
    endWait();
}

void CEngineSettingsDlg::start(const QList<int>& answerCodes, std::string_view request)
{
    // The override cursor is pushed once here and popped only by endWait while m_waiting is set,
    // which keeps push and pop balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waiting = true;
    TranslateWindow(this, true);
    setWindowTitle(captionFor(windowTitle(), currentCaptionFacts()));
    if (QPushButton* ok = okButton())
        connect(ok, &QPushButton::clicked, this, &QDialog::accept, Qt::UniqueConnection);
    if (auto* cancel = controlById<QPushButton>(this, 2))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject, Qt::UniqueConnection);
    // Controls follow the log-in state from the start, before any answer arrives.
    enableEditing();
    // An engine that never answers leaves the initial values, not a busy cursor.
    QTimer::singleShot(kLongestWait, this, &CEngineSettingsDlg::endWait);
    // Without a dispatcher nothing is sent and the wait ends at once.
    if (!m_dispatcher) {
        endWait();
        return;
    }
    // The codes are kept so releaseAnswers removes exactly these handlers.
    m_answerCodes = answerCodes;
    for (const int code : answerCodes) {
        m_dispatcher->setHandler(code, [this, code](std::string_view rest) {
            onAnswer(code, rest);
            return MessageDispatcher::Continue;
        });
    }
    enginelink::sendRequest(request);
}

void CEngineSettingsDlg::releaseAnswers()
{
    if (m_dispatcher) {
        for (const int code : m_answerCodes)
            m_dispatcher->removeHandler(code);
    }
    m_answerCodes.clear();
}

void CEngineSettingsDlg::enableEditing()
{
    const bool enabled = loggedIn();
    // Null entries in the list are skipped.
    for (QWidget* control : editingControls()) {
        if (control)
            control->setEnabled(enabled);
    }
    if (QPushButton* ok = okButton())
        ok->setEnabled(enabled);
}

void CEngineSettingsDlg::endWait()
{
    // The flag makes repeated calls harmless: the first answer, the timer and the destructor may
    // each call this.
    if (m_waiting) {
        m_waiting = false;
        QApplication::restoreOverrideCursor();
    }
}

void CEngineSettingsDlg::answerShown()
{
    endWait();
    enableEditing();
}

void CEngineSettingsDlg::showProblem(const InputProblem& problem)
{
    GwMessageBox::show(wire::text(problem.text), this);
    // Focus moves only when the id names a control of this dialog.
    if (QWidget* control = controlById(this, problem.ctrlId))
        control->setFocus();
}

void CEngineSettingsDlg::send(std::string_view message)
{
    enginelink::sendRequest(message);
}

void CEngineSettingsDlg::sendOrShow(const std::optional<InputProblem>& problem,
                                    const QByteArray& message)
{
    if (problem) {
        showProblem(*problem);
        return;
    }
    send(wire::view(message));
    // QDialog::accept is called directly because a subclass's accept override is what calls
    // sendOrShow, and calling accept() would loop back into it.
    QDialog::accept();
}

bool CEngineSettingsDlg::loggedIn()
{
    return session().loggedIn != 0;
}

QPushButton* CEngineSettingsDlg::okButton() const
{
    // const_cast because controlById is given a non-const dialog.
    return controlById<QPushButton>(const_cast<CEngineSettingsDlg*>(this), 1);
}
