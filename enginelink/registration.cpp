#include "enginelink/registration.h"

#include "wire/fieldreader.h"

namespace Registration {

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
    if (rest.find(',') == std::string_view::npos)
        return reply;
    reply.hasFields = true;
    FieldReader reader(rest);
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
    return major == 10 && minor < 2;
}

int engineLevel(int major, int minor)
{
    return major > 10 || (major == 10 && minor >= 2) ? 2 : -1;
}

QList<int> initialRequests(int level, bool socketMode)
{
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
            "Error: Failed to register with the server due to version conflicts.");
    case 101:
        return QStringLiteral(
            "Error: Failed to register with the server, which is still initializing.");
    case 102:
        return QStringLiteral("Error: Failed to register with the server, which is unable to "
                              "communicate with the UPS.");
    default:
        return QStringLiteral("Error: Failed to register with the server.");
    }
}

QByteArray encodeCredentials(const QByteArray& s)
{
    const int length = int(s.size());
    if (length == 0)
        return {};
    // Sums wrap at 8 bits and are compared as signed characters, so only a sum of
    // exactly 127 is brought back; larger sums count as negative and stay.
    auto shifted = [](int c, int by, int back) -> uchar {
        const uchar sum = uchar(c + by);
        return static_cast<signed char>(sum) <= 126 ? sum : uchar(sum - back);
    };
    auto at = [&](int i) { return int(uchar(s[i])); };
    const int lead = length < 23 ? 12 - length / 2 : 1;
    const int trail = length < 23 ? 23 - lead - length : 0;
    const int extra = length < 23 ? 0 : length - 22;
    QByteArray out;
    int c = length >= 3 ? at(2) : 0;
    for (int i = 0; i < lead; ++i) {
        c = shifted(c, length, 93);
        out.append(char(c));
    }
    for (int i = 0; i < length; ++i)
        out.append(char(shifted(at(i), i + length, 93)));
    c = at(length - 1);
    for (int i = 0; i < trail; ++i) {
        c = shifted(c, length - 3, 93); // above the limit: c + L - 96
        out.append(char(c));
    }
    out.append(char(uchar(length + 50)));
    for (int j = 0; j < extra; ++j)
        out.append(char(shifted(at(22 + j), j + length, 93)));
    return out;
}

} // namespace Registration
