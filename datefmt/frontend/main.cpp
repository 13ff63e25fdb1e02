/*
 * Hands the command-line arguments, decoded from the local 8-bit encoding, to the date format
 * command along with the default class registry and the standard output and error streams.
 */
#include "datefmt/frontend/datefmtcommand.h"

#include <QString>

#include <iostream>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CDateFmtCommand command(com::ClassRegistry(com::ClassRegistry::defaultPath()), std::cout,
                            std::cerr);
    return command.Run(args);
}
