/*
 * Entry point for gaugectl: forces Qt's offscreen platform unless one is already set, then runs
 * the command with the arguments after the program name, using the default class registry and the
 * standard streams.
 */
#include "gauge/gaugectl/gaugecommand.h"

#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv)
{
    // Rendering needs fonts but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    CGaugeCommand command(com::ClassRegistry(com::ClassRegistry::defaultPath()), std::cout,
                          std::cerr);
    return command.Run(args);
}
