#include "webupdate/versionnumber.h"

#include <QRegularExpression>

VersionNumber VersionNumber::parse(const QString& text)
{
    // Six digits at most, so a long run of digits cannot overflow; a longer one is no
    // number at all.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,6})(?!\\d)(?:\\.(\\d{1,6})(?!\\d))?"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}
