/*
 * Finds the eight contact fields by id. Construction asks engines at level 2 or above for their
 * contacts, and contactsChanged fills the fields in order when the reply comes.
 */
#include "pages/contactspage.h"

#include "enginelink/engineio.h"
#include "shell/dialogcontrols.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_contactspage.h"

#include <QLineEdit>

CContactsPage::CContactsPage(QWidget* parent) : QWidget(parent)
{
    Ui::CContactsPage ui;
    ui.setupUi(this);
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i] = controlById<QLineEdit>(this, kFieldIds[i]);
    TranslateWindow(this, true);
    // Older engines keep no contacts and are not asked.
    if (session().engineLevel >= 2)
        enginelink::sendRequest("312");
}

void CContactsPage::contactsChanged(const std::array<QString, 8>& contacts)
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->setText(contacts[i]);
        // This shows the start of a long entry rather than its end.
        m_fields[i]->setCursorPosition(0);
    }
}
