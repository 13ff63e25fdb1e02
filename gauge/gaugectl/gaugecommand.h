#pragma once

#include "platform/com/classregistry.h"

#include <QString>
#include <QStringList>

#include <iosfwd>

// The gauge's command-line client: save, dump, render and the gallery sheet, through the component
// created by class identifier like any other client. Exit codes: 0 done, 1 failed (creation, a
// property, a stream that does not load, a file), 2 usage.
class CGaugeCommand {
public:
    CGaugeCommand(com::ClassRegistry registry, std::ostream& out, std::ostream& err);
    int Run(const QStringList& args);

private:
    int save(const QStringList& args);
    int dump(const QStringList& args);
    int render(const QStringList& args);
    int gallery(const QStringList& args);
    int usage();

    com::ClassRegistry m_registry;
    std::ostream& m_out;
    std::ostream& m_err;
};
