/*
 * Sends desktop notifications as asynchronous Notify calls on the session bus. For each system it
 * keeps the id the service returned and passes it back as the replaces id, so a new notice
 * replaces that system's previous one. Each call counts as pending until its reply arrives. Every
 * notify ends in answered, with the service's id on success or 0 on failure. A failure is logged
 * only the first time for each notifier.
 */
#include "overview/desktopnotifier.h"

#include "overview/systemfacts.h"
#include "shell/languagetable.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

namespace overview {

namespace {
// The console's diagnostics category; the overview sits below the console's own files.
Q_LOGGING_CATEGORY(lcNotifier, "gw.console")
} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

void DesktopNotifier::notify(const QString& system, const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (!m_failureLogged)
            qCInfo(lcNotifier) << "no desktop notifications: no session bus"
                               << bus.lastError().message();
        m_failureLogged = true;
        // answered is emitted here too, synchronously, so each notify produces exactly one answer.
        emit answered(system, 0);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    // The arguments follow the Notify order of the freedesktop specification. m_ids.value gives 0
    // for a system never notified, which asks for a new notification, and -1 leaves the expiry to
    // the server.
    call << QStringLiteral("Gridwarden UPS Console") << m_ids.value(system)
         << QStringLiteral("gridwarden") << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("category"), QStringLiteral("device")}} << int(-1);
    ++m_pending;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, system](QDBusPendingCallWatcher* w) {
                // The watcher is deleted later because it is still emitting finished at this
                // point.
                w->deleteLater();
                --m_pending;
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    if (!m_failureLogged)
                        qCInfo(lcNotifier)
                            << "no desktop notifications:" << reply.error().message();
                    m_failureLogged = true;
                    // On failure the previous id stays in m_ids, so the next notice still tries to
                    // replace it.
                    emit answered(system, 0);
                    return;
                }
                m_ids.insert(system, reply.value());
                emit answered(system, reply.value());
            });
}

NoticeTexts noticeTexts(const QString& system, Notice notice, const QDateTime& at)
{
    NoticeTexts texts;
    texts.summary = system + QStringLiteral(": ") + noticeText(notice);
    // A fixed numeric format keeps the body independent of the locale.
    texts.body = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return texts;
}

} // namespace overview
