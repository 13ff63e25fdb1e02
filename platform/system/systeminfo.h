#pragma once

#include <QString>

namespace platform {

// Full path of the running program, or an empty text when it cannot be found.
QString programPath();

// This computer's name as peers know it: the host name up to its first dot, cut to
// 15 characters (the longest computer name the engine protocol carries).
QString computerName();

// Raises this process's soft limit of open descriptors to its hard limit, so that
// many peers at once exhaust a resource later; the new soft limit, or -1 on failure.
long raiseOpenFileLimit();

} // namespace platform
