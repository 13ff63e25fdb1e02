#pragma once

#include "standins/engine/enginesettings.h"

#include <QDateTime>

#include <functional>

namespace gwserver {

// Makes up the logs of the days before the engine's start from the same physics: a
// seeded course per day with day and night load, a temperature cycle, a utility
// failure of one to twenty minutes every second day and now and then an overload.
// Days whose files exist already are left as they are. Returns the days written.
int fillLogHistory(const CEngineSettings& settings, const QString& logRoot, const QDateTime& start,
                   int days, const std::function<void(const QString&)>& log = {});

// The course of one day, in seconds from its midnight.
CScenario historyScenario(const QDate& day, unsigned seed, double baseLoad, double ambient);

} // namespace gwserver
