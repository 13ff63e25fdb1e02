/*
 * Defines the engine link's logging category; messages below warnings stay off by default.
 */
#include "enginelink/enginelog.h"

Q_LOGGING_CATEGORY(lcEngine, "gw.engine", QtWarningMsg)
