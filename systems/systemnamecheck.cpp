#include "systems/systemnamecheck.h"

#include "shell/languagetable.h"
#include "systems/systemlist.h"

#include <array>
#include <optional>

namespace {

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
const QString kPunctuation = QStringLiteral("~!@#$%^&*()_+{}|`-=[]\\;':\",/<>?");

bool hasAnyOf(const QString& text, const QString& set)
{
    for (const QChar c : text) {
        if (set.contains(c))
            return true;
    }
    return false;
}

// A part of an address: decimal digits with blanks at most around them (none reads 0),
// in 0..255.
std::optional<int> addressPart(const QString& part)
{
    int value = 0;
    for (const QChar c : part.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 255)
            return std::nullopt;
    }
    return value;
}

// Three times the text before the next dot (empty when there is none, and the whole
// rest stays), then the rest as the fourth part.
std::array<QString, 4> cutAddress(QString rest)
{
    std::array<QString, 4> parts;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        parts[i] = rest.left(dot);
        rest = rest.mid(dot + 1);
    }
    parts[3] = rest;
    return parts;
}

} // namespace

SystemNameCheck checkNewSystemName(const QString& typed, const SystemList& list)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {name, QStringLiteral(GW_TEXT("A system name is required"))};
    if (list.contains(name))
        return {name, QStringLiteral(GW_TEXT("This system name is already in use"))};
    if (!name.contains(QLatin1Char('.')))
        return {name, {}};
    if (hasAnyOf(name, kLetters) || hasAnyOf(name, kPunctuation))
        return {name, QStringLiteral(GW_TEXT("Invalid system name"))};
    QStringList numbers;
    for (const QString& part : cutAddress(name)) {
        const std::optional<int> value = addressPart(part);
        if (!value)
            return {name, QStringLiteral(GW_TEXT("Invalid IP Address"))};
        numbers << QString::asprintf("%d", *value);
    }
    return {numbers.join(QLatin1Char('.')), {}};
}
