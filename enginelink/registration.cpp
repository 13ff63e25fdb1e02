/*
 * Builds the console's registration request, reads the engine's acceptance reply and decides from
 * the engine's version what follows registration, plus whether log-in credentials fit the wire
 * format. The functions share no state. A caller formats with registerMessage, parses the 101
 * reply with parseAccepted, passes its major and minor to versionRefused and engineLevel, and
 * passes that level to initialRequests.
 */
#include "enginelink/registration.h"

#include "shell/languagetable.h"
#include "wire/fieldreader.h"

namespace Registration {

// Example: system "Plant" on computer "WORKSTATION-NUMBER-7" gives
// "100,11,0,1,Plant,WORKSTATION-NUM,0", because the computer name is cut to its first 15
// characters.
QString registerMessage(const QString& systemName, const QString& computerName)
{
    // The last field names the client's platform family; 0 is "neither of the two
    // families the engine distinguishes".
    return QString::asprintf("%d,%d,%d,%d,%s,%s,%d", 100, kConsoleMajor, kConsoleMinor, 1,
                             qUtf8Printable(systemName), qUtf8Printable(computerName.left(15)), 0);
}

Reply parseAccepted(std::string_view rest)
{
    using wire::FieldReader;
    Reply reply;
    // Without a comma no field is read, so every member keeps its default.
    if (rest.find(',') == std::string_view::npos)
        return reply;
    reply.hasFields = true;
    FieldReader reader(rest);
    // A missing or non-numeric field reads as 0. Example: "10,2,a,b,c,1" gives major 10, minor 2
    // and monitorOnly 1 from the sixth field.
    reply.major = reader.number(FieldReader::LastMayEnd).value_or(0);
    reply.minor = reader.number(FieldReader::LastMayEnd).value_or(0);
    reader.field(FieldReader::LastMayEnd); // third field: read, not used
    reader.field(FieldReader::LastMayEnd);
    reader.field(FieldReader::LastMayEnd);
    reply.monitorOnly = reader.number(FieldReader::LastMayEnd).value_or(0);
    return reply;
}

bool versionRefused(int major, int minor)
{
    // Only 10.0 and 10.1 are refused; 9.5 and 10.2 are not.
    return major == 10 && minor < 2;
}

int engineLevel(int major, int minor)
{
    // Examples: 11.0 and 10.2 give 2; 10.1 and 9.5 give -1. So a 9.x engine is not refused but
    // stays below level 2.
    return major > 10 || (major == 10 && minor >= 2) ? 2 : -1;
}

QList<int> initialRequests(int level, bool socketMode)
{
    // Level 2 with socket mode gives ten codes: 1001, 310, 300, 400, 205, 320, 312, 314, 1376,
    // 150. An older engine without socket mode gets only the five codes in the middle.
    QList<int> codes;
    if (level >= 2)
        codes << 1001;
    codes << 310 << 300 << 400 << 205 << 320;
    if (level >= 2)
        codes << 312 << 314 << 1376;
    if (socketMode)
        codes << 150;
    return codes;
}

QString refusalText(int reason)
{
    switch (reason) {
    case 100:
        return QStringLiteral(
            GW_TEXT("Error: Failed to register with the server due to version conflicts."));
    case 101:
        return QStringLiteral(
            GW_TEXT("Error: Failed to register with the server, which is still initializing."));
    case 102:
        return QStringLiteral(
            GW_TEXT("Error: Failed to register with the server, which is unable to "
                    "communicate with the UPS."));
    default:
        return QStringLiteral(GW_TEXT("Error: Failed to register with the server."));
    }
}

bool canSendCredentials(const QString& name, const QString& password)
{
    const QString plain = name + QLatin1Char(',') + password;
    for (const QChar c : plain) {
        // A code point above 0xFF has no Latin-1 byte, and toLatin1 would lose it.
        if (c.unicode() > 0xFF)
            return false;
    }
    const QByteArray encoded = encodeCredentials(plain.toLatin1());
    // The encoded bytes are checked rather than the plain text, because encoding can produce '|'
    // or a zero byte from other characters.
    return !encoded.contains("||") && !encoded.endsWith('|') && !encoded.contains('\0');
}

} // namespace Registration
