/*
 * Turns the engine's UPS identity and the connection mode into the lines of the About box. Labels
 * and fixed words pass through Translate; the driver's own texts are used as the engine gave them.
 */
#include "console/abouttext.h"

#include "shell/languagetable.h"

AboutFacts aboutFacts(const UpsIdentity& identity, bool socketMode)
{
    return {identity.upsType, identity.driverName, identity.driverVersion, identity.driverDate,
            socketMode};
}

namespace AboutText {

namespace {

QString line(const char* label, const QString& value)
{
    // Each line is the translated label, " :  ", the value and a line break.
    return Translate(label) + QStringLiteral(" :  ") + value + QLatin1Char('\n');
}

} // namespace

QString caption()
{
    // Only the first "%s" becomes the product name; a translation without it is shown unchanged.
    QString text = Translate("About %s");
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, QLatin1String(kProductName));
    return text;
}

QString versionText()
{
    return Translate(kVersion);
}

QString details(const AboutFacts& facts)
{
    // A UPS type of 0 reads "Smart", and any other value reads "Simple".
    return line(GW_TEXT("UPS Type"), Translate(facts.upsType == 0 ? "Smart" : "Simple")) +
           line(GW_TEXT("Driver"), facts.driverName) +
           line(GW_TEXT("Driver Version"), facts.driverVersion) +
           line(GW_TEXT("Driver Date"), facts.driverDate) +
           line(GW_TEXT("Communications"),
                Translate(facts.socketMode ? "Sockets" : "Shared Memory"));
}

} // namespace AboutText
