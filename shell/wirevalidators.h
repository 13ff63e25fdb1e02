#pragma once

#include <QValidator>

// Texts the console sends to the engine travel as message fields without escaping: a ","
// would shift every later field and a "|" pair would end the message early. Edits whose
// texts are sent take one of these validators, so such characters cannot be typed.
namespace WireValidators {

// Any text without "," and "|".
QValidator* text(QObject* parent);
// Digits only (pager numbers, PINs, paging messages).
QValidator* digits(QObject* parent);

} // namespace WireValidators
