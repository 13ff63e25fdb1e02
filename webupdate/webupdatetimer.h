#pragma once

#include "webupdate/webupdatesettings.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// The periodic check of the main window (its timer 3): each tick reads the schedule
// and, when a check is due, stores today as the last check date first and then checks.
class CWebUpdateTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 3600 * 1000;

    // Runs a check and tells the operator when it failed.
    using RunCheck = std::function<void()>;
    using Clock = std::function<QDateTime()>;

    CWebUpdateTimer(WebUpdateSettings settings, RunCheck runCheck, QObject* parent = nullptr,
                    int periodMs = kPeriodMs);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void tick();

private:
    WebUpdateSettings m_settings;
    RunCheck m_runCheck;
    Clock m_clock;
    QTimer m_timer;
    bool m_checking = false;
};
