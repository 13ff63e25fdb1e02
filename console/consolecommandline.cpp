/*
 * Splits the argument list into switches: only arguments starting with "/" or "-" count, and the
 * port text is turned into a number only when port() is asked for.
 */
#include "console/consolecommandline.h"

#include "platform/system/decimal.h"

ConsoleCommandLine ConsoleCommandLine::parse(const QStringList& arguments)
{
    ConsoleCommandLine line;
    // The joined line is searched, so "/lng" also counts when it sits inside a longer argument.
    line.missingTextMarker = arguments.join(QLatin1Char(' ')).contains(QLatin1String("/lng"));
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('/')) && !argument.startsWith(QLatin1Char('-')))
            continue;
        const QString parameter = argument.mid(1);
        const int eq = parameter.indexOf(QLatin1Char('='));
        // An argument with no "=", or with "=" first, is a bare switch, and only VERSION is known
        // among these.
        if (eq <= 0) {
            if (parameter.compare(QLatin1String("VERSION"), Qt::CaseInsensitive) == 0)
                line.showVersion = true;
            continue;
        }
        const QString name = parameter.left(eq);
        const QString value = parameter.mid(eq + 1);
        if (name.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0) {
            line.systemName = value;
            line.systemFlag = true;
        } else if (name.compare(QLatin1String("PORT"), Qt::CaseInsensitive) == 0) {
            line.portText = value;
            line.portFlag = true;
        }
    }
    return line;
}

int ConsoleCommandLine::port() const
{
    return platform::leadingInt(portText);
}
