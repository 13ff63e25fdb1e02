/*
 * Builds the non-blocking progress dialog from its form, finds the label, the bar and Cancel by
 * control id, and disables the owner for the dialog's lifetime. Work drives it through setText,
 * setRange and stepIt, and polls Cancel through checkCancel, which serves the event loop so that a
 * click on the button can raise the flag.
 */
#include "logs/progressdlg.h"

#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_progressdlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

CProgressDlg::CProgressDlg(QWidget* owner) : QDialog(owner), m_owner(owner)
{
    Ui::CProgressDlg ui;
    ui.setupUi(this);
    m_text = controlById<QLabel>(this, 1005);
    m_bar = controlById<QProgressBar>(this, 1003);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &CProgressDlg::cancel);
    TranslateWindow(this, true);
    setWindowTitle(Translate("Processing..."));
    setModal(false);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    if (m_owner)
        m_owner->setEnabled(false);
    // The owner is disabled, the dialog itself must not be.
    setEnabled(true);
    show();
}

CProgressDlg::~CProgressDlg()
{
    // QPointer turns null if the owner was deleted first, so a destroyed owner is skipped.
    if (m_owner)
        m_owner->setEnabled(true);
}

void CProgressDlg::setText(const QString& text)
{
    m_text->setText(text);
}

QString CProgressDlg::text() const
{
    return m_text->text();
}

void CProgressDlg::setRange(int low, int high)
{
    m_bar->setRange(low, high);
}

void CProgressDlg::setPosition(int position)
{
    m_bar->setValue(position);
}

void CProgressDlg::stepIt()
{
    // QProgressBar ignores values past its maximum, so without the clamp a bar at 95 of 100 with
    // step 10 would stay at 95 instead of reaching 100.
    m_bar->setValue(std::min(m_bar->value() + m_step, m_bar->maximum()));
}

int CProgressDlg::position() const
{
    return m_bar->value();
}

int CProgressDlg::maximum() const
{
    return m_bar->maximum();
}

bool CProgressDlg::checkCancel()
{
    QCoreApplication::processEvents();
    const bool cancelled = m_cancelled;
    // Clearing the flag makes each press answer exactly one check.
    m_cancelled = false;
    return cancelled;
}

void CProgressDlg::reject()
{
    // Escape and the close box count as Cancel; the work closes the dialog itself.
    cancel();
}
