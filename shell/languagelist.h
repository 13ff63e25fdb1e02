#pragma once

#include <QList>
#include <QString>

class LanguageTable;
class QComboBox;
class QListWidget;

// One language the operator can choose.
struct LanguageChoice {
    QString displayName;
    QString code;
    bool selected = false;
    bool operator==(const LanguageChoice&) const = default;
};

// English first, then every "<code>.lng" of the language directory (two-character
// codes only), named by the "Language=" first line of its file, or by its code when
// the file has none or cannot be read.
QList<LanguageChoice> availableLanguages(const LanguageTable& table);

// Adds the languages with their code numbers as item data and selects the current one.
void fillLanguageList(QComboBox* box, const LanguageTable& table);
void fillLanguageList(QListWidget* list, const LanguageTable& table);
