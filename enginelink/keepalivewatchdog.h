#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Watches the engine for silence: every period it sends a keep-alive, and when `limit`
// periods passed without any data from the engine it declares the engine not
// responding, once, until data arrives again.
class KeepAliveWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPeriodMs = 15000;
    static constexpr int kDefaultLimit = 4;

    KeepAliveWatchdog(std::function<void()> sendKeepAlive, std::function<void()> onExpiry,
                      int periodMs = kDefaultPeriodMs, int limit = kDefaultLimit,
                      QObject* parent = nullptr);

    // Any data from the engine is a sign of life.
    void dataArrived() { m_missedTicks = 0; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    int missedTicks() const { return m_missedTicks; }

    void tick();

private:
    std::function<void()> m_sendKeepAlive;
    std::function<void()> m_onExpiry;
    int m_limit;
    int m_missedTicks = 0;
    bool m_enabled = true;
    QTimer m_timer;
};
