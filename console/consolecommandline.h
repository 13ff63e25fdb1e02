#pragma once

#include <QString>
#include <QStringList>

// The console's command line: "/VERSION", "/SYSTEM=name", "/PORT=number" (either "/"
// or "-" starts a switch, names in any case), and "/lng" anywhere in the raw line.
class ConsoleCommandLine {
public:
    static ConsoleCommandLine parse(const QStringList& arguments);

    bool showVersion = false;
    bool systemFlag = false;
    QString systemName;
    bool portFlag = false;
    QString portText;
    bool missingTextMarker = false;

    // The port given, converted as leading decimal digits.
    int port() const;
};
