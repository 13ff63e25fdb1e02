/*
 * Runs the Setup Paging dialog: requests the paging settings, shows the answer's names and choices
 * in two combos through PagingChoices, and sends the choices on OK. While the recipient editor is
 * open, this dialog still receives the list answer and forwards it to the editor. After the editor
 * closes, the choices seen before it opened are restored and the list is asked for again.
 */
#include "settings/pagingsetupdlg.h"

#include "settings/pagingrecipient.h"
#include "settings/recipientdlg.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "ui_pagingsetupdlg.h"
#include "wire/wiremessage.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>

namespace {

constexpr int kSettings = 1120;

void showEntries(QComboBox* combo, const QStringList& entries, const QString& choice)
{
    // Blocks the combo's signals while it is refilled; fill keeps each choice among its combo's
    // entries, so the index is found.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(int(entries.indexOf(choice)));
}

} // namespace

CPagingSetupDlg::CPagingSetupDlg(MessageDispatcher* dispatcher, RegisterDialog registerDialog,
                                 QWidget* parent)
    : CEngineSettingsDlg(dispatcher, parent), m_dispatcher(dispatcher),
      m_registerDialog(std::move(registerDialog)), m_choices(Translate("(None)"))
{
    Ui::CPagingSetupDlg ui;
    ui.setupUi(this);
    m_combo1 = controlById<QComboBox>(this, 1258);
    m_combo2 = controlById<QComboBox>(this, 1260);
    // Until the first answer both combos hold only "(None)".
    showChoices();
    for (QComboBox* combo : {m_combo1, m_combo2})
        combo->installEventFilter(this);
    connect(m_combo1, &QComboBox::activated, this, [this](int index) {
        m_choices.choose1(m_combo1->itemText(index));
        showChoices();
    });
    connect(m_combo2, &QComboBox::activated, this, [this](int index) {
        m_choices.choose2(m_combo2->itemText(index));
        showChoices();
    });
    connect(controlById<QPushButton>(this, 1261), &QPushButton::clicked, this,
            &CPagingSetupDlg::editRecipients);
    start({kSettings}, "1121");
}

CPagingSetupDlg::~CPagingSetupDlg() = default;

QList<QWidget*> CPagingSetupDlg::editingControls() const
{
    return {m_combo1, m_combo2};
}

bool CPagingSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Both combos are watched; the one that got the focus last decides which recipient the editor
    // opens with.
    if (event->type() == QEvent::FocusIn)
        m_choices.setLastFocused(watched == m_combo2 ? 2 : 1);
    return CEngineSettingsDlg::eventFilter(watched, event);
}

void CPagingSetupDlg::showChoices()
{
    showEntries(m_combo1, m_choices.combo1(), m_choices.choice1());
    showEntries(m_combo2, m_choices.combo2(), m_choices.choice2());
}

void CPagingSetupDlg::onAnswer(int code, std::string_view rest)
{
    if (code != kSettings)
        return;
    const paging::PagingSettings settings = paging::parsePagingSettings(rest);
    m_choices.takeAnswer(settings.recipient1, settings.recipient2, settings.names);
    showChoices();
    answerShown();
    // The recipient editor asks for the same answer and cannot take the code while this
    // dialog holds it.
    if (m_editor)
        m_editor->takeList(rest);
}

void CPagingSetupDlg::editRecipients()
{
    // Taken before the editor runs, since answers during it may overwrite the choices.
    const PagingChoices::Choices before = m_choices.choices();
    QString added;
    CRecipientDlg editor(m_dispatcher, m_choices.editorRecipient(), &added, this);
    // m_editor points at this stack object only while it runs, so forwarded answers reach it and
    // not a destroyed editor.
    m_editor = &editor;
    if (m_registerDialog)
        m_registerDialog(&editor);
    if (m_runEditor)
        m_runEditor(editor);
    else
        editor.exec();
    m_editor = nullptr;
    m_choices.editorClosed(before, added);
    showChoices();
    // The editor may have added or changed recipients that no answer told this dialog
    // about; the engine's list comes again, the choices made here stay.
    send("1121");
}

void CPagingSetupDlg::accept()
{
    // When not logged in, OK does nothing and the dialog stays open.
    if (!loggedIn())
        return;
    send(wire::view(m_choices.setMessage()));
    QDialog::accept();
}
