#pragma once

#include <QString>

class InstallPaths;

// Where the console keeps its own settings file. In the relative layout that is
// ini/gwclient.ini of the installation, as it always was. In an installed one it is the
// user's own copy in the user's settings folder, made from the shipped file on first use.
// When that folder cannot be made or written the console reads the shipped file and
// writes nothing, so the shipped settings stay as they are.
struct ConsoleSettingsPlace {
    QString path;
    bool readOnly = false;
    // What could not be done and why, for the operator; empty when all is well.
    QString problem;

    static ConsoleSettingsPlace prepare(const InstallPaths& paths);
};
