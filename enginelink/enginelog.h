#pragma once

#include <QLoggingCategory>

// Diagnostics of the engine link ("gw.engine"); off unless QT_LOGGING_RULES enables them.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
