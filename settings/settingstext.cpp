/*
 * Converts engine answer fields into length-bounded display text, and operator text into Latin-1
 * bytes without the separators "," and "|".
 */
#include "settings/settingstext.h"

#include "wire/wiremessage.h"

namespace SettingsText {

QString shown(std::string_view field, int maxLength)
{
    return wire::text(field).left(maxLength);
}

QByteArray sent(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    bytes.removeIf([](char c) { return c == ',' || c == '|'; });
    return bytes;
}

} // namespace SettingsText
