/*
 * Builds a window caption from the window's text before its first " - ", followed by the UPS name,
 * where it is, and the link state taken from CaptionFacts.
 */
#include "shell/captionrule.h"

#include "shell/languagetable.h"

QString captionFor(const QString& windowText, const CaptionFacts& facts)
{
    const qsizetype dash = windowText.indexOf(QLatin1String(" - "));
    const QString base = dash < 0 ? windowText : windowText.left(dash);
    const QString place = facts.socketMode ? facts.systemName : Translate("(Local System)");
    const QString& name = facts.upsName;
    QString caption = base + QLatin1String(" - ");
    // When registered, and also connected in socket mode, the caption shows the name with the
    // place in parentheses, or the place alone. For example, name "UPS1" in socket mode on system
    // "srv" gives "base - UPS1 (srv)".
    if (facts.registered && (!facts.socketMode || facts.connected)) {
        caption += name.isEmpty() ? place : name + QLatin1String(" (") + place + QLatin1Char(')');
        if (facts.monitorOnly)
            caption += QLatin1Char(' ') + Translate("(Monitor Only)");
    } else if (!facts.registered && facts.registrationRetries >= 1 &&
               facts.registrationRetries <= 29) {
        // Reached only when unregistered with 1 to 29 registration retries; zero retries, or 30 or
        // more, fall through to the not-connected branch.
        caption += name.isEmpty() ? place + QLatin1Char(' ')
                                  : name + QLatin1String(" (") + place + QLatin1String(") ");
        caption += Translate("(Engine is initializing....)");
    } else {
        // Also reached when registered in socket mode without a connection; this branch leaves the
        // place out.
        if (!name.isEmpty())
            caption += name + QLatin1Char(' ');
        caption += Translate("(Not Connected)");
    }
    return caption;
}
