#pragma once

#include "wire/notificationrules.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gwserver {

// One person the engine can page: [Recipients] name = pager,PIN,PIN delay,message delay.
struct CPagingRecipient {
    QByteArray name;
    QByteArray pager; // 7 to 50 digits
    QByteArray pin;   // up to 7 digits, may be empty
    int pinDelay = 1; // seconds, 1 to 30
    int messageDelay = 10;
};

// One SNMP trap receiver: [SNMP] Destination<k>, Community<k>, Port<k>.
struct CTrapDestination {
    QByteArray host; // empty: the entry is not used
    QByteArray community = wire::notify::kDefaultCommunity;
    QByteArray port = wire::notify::kDefaultTrapPort; // digits, 1 to 65535

    bool operator==(const CTrapDestination&) const = default;
};

// How the engine sends its notices: the e-mail server and addresses ([Email]), the trap
// receivers ([SNMP]), the paging recipients ([Recipients]) and the two chosen for pages
// ([Paging]). Consoles read them with 1301, 1351, 1121 and 1111 and change them with
// 1302, 1352, 1122, 1112, 1113 and 1114; every change is checked as a console checks it,
// written to the settings file in one atomic write and kept, or refused as a whole.
class CNotificationSettings {
public:
    static constexpr int kTrapEntries = wire::notify::kTrapEntries;
    static constexpr int kMaxRecipients = 100;
    static constexpr int kMaxText = wire::notify::kMaxText;
    static constexpr int kMaxName = wire::notify::kMaxRecipientName;
    static constexpr const char* kDefaultFrom = wire::notify::kDefaultFrom;

    // Reads the four sections of the settings file (empty path: the defaults, and changes
    // are kept in memory only); what cannot be read is left out and named in the result.
    QStringList load(const QString& path);

    const QByteArray& mailServer() const { return m_mailServer; }
    const QByteArray& mailTo() const { return m_mailTo; }
    // The sender's text a mail uses: the stored one, or the default when none is stored.
    QByteArray mailFrom() const;
    const QList<CTrapDestination>& trapDestinations() const { return m_traps; }
    // Recipient 1 and 2 as chosen; empty for none.
    QByteArray chosenRecipient(int k) const { return k == 1 ? m_chosen1 : m_chosen2; }
    const QList<CPagingRecipient>& recipients() const { return m_recipients; }
    // The recipient of that name, without regard to case; nothing when there is none.
    const CPagingRecipient* recipient(const QByteArray& name) const;

    // The codes of these settings: requests (1301, 1351, 1121, 1111) and changes (1302,
    // 1352, 1122, 1112, 1113, 1114).
    static bool handles(int code);
    static bool isChange(int code);
    // The answer to a request; nothing, with the reason, for an unknown recipient or a
    // malformed request.
    std::optional<QByteArray> answer(int code, const QByteArray& rest, QString* why) const;
    // A change checked, written and kept; the reply is the echo of what is held now (for
    // 1122 the paging settings, 1120). Refused: nothing, with the reason; nothing changed.
    std::optional<QByteArray> change(int code, const QByteArray& rest, QString* why);

private:
    std::optional<QByteArray> setEmail(const QList<QByteArray>& f, QString* why);
    std::optional<QByteArray> setTraps(const QList<QByteArray>& f, QString* why);
    std::optional<QByteArray> setChosen(const QList<QByteArray>& f, QString* why);
    std::optional<QByteArray> setRecipient(int code, const QList<QByteArray>& f, QString* why);
    std::optional<QByteArray> removeRecipient(const QList<QByteArray>& f, QString* why);
    QByteArray emailBody() const;
    QByteArray trapsBody() const;
    QByteArray pagingMessage() const;
    static QByteArray recipientMessage(int code, const CPagingRecipient& r);
    qsizetype indexOf(const QByteArray& name) const;
    // Writes the edits of a change; false with the reason when the file refused them.
    struct Edit {
        QString section, key, value;
        bool remove = false;
    };
    bool write(const QList<Edit>& edits, QString* why);

    QString m_path;
    QByteArray m_mailServer;
    QByteArray m_mailTo;
    QByteArray m_mailFrom; // empty: the default
    QList<CTrapDestination> m_traps = QList<CTrapDestination>(kTrapEntries);
    QByteArray m_chosen1;
    QByteArray m_chosen2;
    QList<CPagingRecipient> m_recipients; // in the file's order
};

} // namespace gwserver
