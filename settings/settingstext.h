#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// Texts of the settings the engine keeps, as they come from the engine and go back.
namespace SettingsText {

// A field of an engine's answer as an edit shows it: at most `maxLength` characters.
QString shown(std::string_view field, int maxLength);

// A text as a field of a set message. Fields travel without escaping, so "," (which
// would shift every later field) and "|" (which could end the message early) are left
// out, whether the operator typed the text or the engine sent it.
QByteArray sent(const QString& text);

} // namespace SettingsText

// A value the operator must correct: the message (English, translated when shown) and
// the control that gets the focus.
struct InputProblem {
    int ctrlId = 0;
    std::string_view text;
    bool operator==(const InputProblem&) const = default;
};
