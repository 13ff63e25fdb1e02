/*
 * Fills its controls from the current display settings and, in chosen, gathers them into a
 * DisplayOptionsChoice that chosenDisplaySettings applies to those same settings. Controls are
 * found by numeric id once setupUi has built them. Each item of the language list carries a number
 * that LanguageTable turns into a language code.
 */
#include "settings/displayoptionsdlg.h"

#include "shell/dialogcontrols.h"
#include "shell/languagelist.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_displayoptionsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

CDisplayOptionsDlg::CDisplayOptionsDlg(const DisplaySettings& current, QWidget* parent)
    : QDialog(parent), m_current(current)
{
    // The generated ui object is local; the widgets it builds stay on the dialog and are reached
    // through the id look-ups below.
    Ui::CDisplayOptionsDlg ui;
    ui.setupUi(this);
    m_language = controlById<QComboBox>(this, 1024);
    m_dateFormat = controlById<QComboBox>(this, 1025);
    m_hour12 = controlById<QRadioButton>(this, 1027);
    m_hour24 = controlById<QRadioButton>(this, 1028);
    m_popupSystemEvents = controlById<QCheckBox>(this, 1115);
    m_popupThresholdEvents = controlById<QCheckBox>(this, 1116);
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this, true);
    fillLanguageList(m_language, languageTable());
    // The selection right after filling is remembered, so chosen can tell whether the operator
    // changed the language.
    m_initialLanguage = selectedLanguage();
    // A -1 read back from this combo later counts as the first format.
    m_dateFormat->setCurrentIndex(current.dateFormat);
    (current.use24Hour ? m_hour24 : m_hour12)->setChecked(true);
    m_popupSystemEvents->setChecked(current.popupSystemEvents != 0);
    m_popupThresholdEvents->setChecked(current.popupThresholdEvents != 0);
}

DisplaySettings CDisplayOptionsDlg::chosen() const
{
    DisplayOptionsChoice choice;
    choice.language = selectedLanguage();
    choice.initialLanguage = m_initialLanguage;
    choice.dateFormat = m_dateFormat->currentIndex();
    choice.use24Hour = m_hour24->isChecked();
    choice.popupSystemEvents = m_popupSystemEvents->isChecked();
    choice.popupThresholdEvents = m_popupThresholdEvents->isChecked();
    return chosenDisplaySettings(m_current, choice);
}

std::optional<QString> CDisplayOptionsDlg::selectedLanguage() const
{
    // No selected row gives none, which keeps the saved language.
    if (m_language->currentIndex() < 0)
        return std::nullopt;
    // The item's data is read as an unsigned number and mapped to its code.
    return LanguageTable::codeFromNumber(m_language->currentData().toUInt());
}
