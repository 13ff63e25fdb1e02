#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

namespace overview {

// Tells the desktop through the freedesktop notification service on the session bus.
// Each system has one notification on screen: a new one replaces the previous one of
// the same system (by the id the service returned). Without a session bus or a service
// nothing fails; that is logged once.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    explicit DesktopNotifier(QObject* parent = nullptr);

    void notify(const QString& system, const QString& summary, const QString& body);
    // The id the service gave the system's last notification, 0 before any.
    uint idOf(const QString& system) const { return m_ids.value(system); }
    // Notifications sent and not answered yet.
    int pending() const { return m_pending; }

signals:
    // The service answered a notification (its id) or failed (id 0).
    void answered(const QString& system, uint id);

private:
    QHash<QString, uint> m_ids;
    int m_pending = 0;
    bool m_failureLogged = false;
};

// The texts of a system's notice: the summary names the system and the state, the body
// the time.
struct NoticeTexts {
    QString summary;
    QString body;
};
enum class Notice;
NoticeTexts noticeTexts(const QString& system, Notice notice, const QDateTime& at);

} // namespace overview
