#pragma once

#include "platform/com/classregistry.h"

#include <QStringList>

#include <iosfwd>

// datefmt PATTERN VALUE [LCID]: formats VALUE (a date text, or #N for the automation date
// N) by PATTERN in the locale LCID (1033 when left out) through the date format component
// created by class identifier, and prints the text as one UTF-8 line. Exit codes: 0 done,
// 1 failed (creation, or the component's failure), 2 usage.
class CDateFmtCommand {
public:
    CDateFmtCommand(com::ClassRegistry registry, std::ostream& out, std::ostream& err);
    int Run(const QStringList& args);

private:
    int usage();

    com::ClassRegistry m_registry;
    std::ostream& m_out;
    std::ostream& m_err;
};
