/*
 * Holds the engine's notice settings, read from a profile file, and answers or applies the
 * consoles' requests on them. load resets every member, then reads [Email], [SNMP], [Recipients]
 * and [Paging], leaving out and naming each value that fails the same field checks the changes
 * use. answer builds comma-joined replies from the members. change splits the request's rest at
 * commas and hands the fields to one setter per code. Each setter checks all fields first, then
 * passes its edits to write, and changes the members only after write succeeds, so a refused or
 * unwritten change leaves memory as it was.
 */
#include "standins/engine/notificationsettings.h"

#include "platform/profile/profilefile.h"
#include "standins/engine/settingssafety.h"

namespace gwserver {

namespace {

// Message codes: in each group the reply is one less than the request and the first change one
// more. The reply or change code leads each text that answer and change build.
enum Code {
    EmailRequest = 1301,
    EmailReply = 1300,
    EmailSet = 1302,
    SnmpRequest = 1351,
    SnmpReply = 1350,
    SnmpSet = 1352,
    PagingRequest = 1121,
    PagingReply = 1120,
    PagingSet = 1122,
    RecipientRequest = 1111,
    RecipientReply = 1110,
    RecipientAdd = 1112,
    RecipientChange = 1113,
    RecipientDelete = 1114,
};

// Section names of the settings file, used both when load reads and when the setters write, so a
// value written is found again on the next load.
const QString kEmail = QStringLiteral("Email");
const QString kSnmp = QStringLiteral("SNMP");
const QString kPaging = QStringLiteral("Paging");
const QString kRecipients = QStringLiteral("Recipients");

using wire::notify::kMaxDelay;
using wire::notify::kMaxPager;
using wire::notify::kMaxPin;
using wire::notify::kMinDelay;
using wire::notify::kMinPager;
// Together with the floor of 1 passed to boundedNumber, this gives the range checked for trap
// ports.
constexpr int kMaxPort = 65535;

// A text that travels as a message field and may be written to a mail's lines: no
// control characters (a line break would start a line of its own) and no "|" (a pair
// ends a message).
bool isPlainText(const QByteArray& text, int maxLength)
{
    // Length is counted in bytes, and bytes of 0x80 and above pass, as every field is turned to
    // and from Latin-1 around the file.
    if (text.size() > maxLength)
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '|')
            return false;
    }
    return true;
}

// Only ASCII digits count, so signs, blanks and decimal points are refused. A minLength of 0 lets
// an empty text through, which the PIN check relies on.
bool isDigits(const QByteArray& text, qsizetype minLength, qsizetype maxLength)
{
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A whole number of low to high written with plain digits; nothing for anything else.
std::optional<int> boundedNumber(const QByteArray& text, int low, int high)
{
    // At most five digits keep the value inside int before toInt, and leading zeros pass. For
    // example, "0162" gives 162, "70000" fails the 1 to 65535 port range, and an empty text fails
    // the length.
    if (!isDigits(text, 1, 5))
        return std::nullopt;
    const int value = text.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// Cuts the text to 64 bytes so a long field keeps warnings and refusals short.
QString quoted(const QByteArray& text)
{
    return QLatin1Char('"') + QString::fromLatin1(text.left(64)) + QLatin1Char('"');
}

// A recipient's name: a key of [Recipients], so besides the field rules it holds no "="
// and no "[", "]" or ";" that would read as a section or a comment.
bool isRecipientName(const QByteArray& name)
{
    return !name.isEmpty() && isPlainText(name, CNotificationSettings::kMaxName) &&
           !name.contains('=') && !name.contains('[') && !name.contains(']') && !name.contains(';');
}

// name, pager, PIN, PIN delay, message delay; the reason when one does not do.
std::optional<CPagingRecipient> parseRecipient(const QByteArray& name,
                                               const QList<QByteArray>& values, QString* why)
{
    // Sets the reason and gives an empty optional, so every failed check below is a single return.
    auto refuse = [why](const QString& reason) {
        *why = reason;
        return std::nullopt;
    };
    // values are the comma-split text after the name. "1234567,,1,10" splits into four with an
    // empty PIN, while a missing or extra comma changes the count and is refused.
    if (values.size() != 4)
        return refuse(QStringLiteral("%1 values where 4 belong").arg(values.size()));
    CPagingRecipient r;
    // The name is trimmed because keys in the file and names from a console may carry blanks; the
    // refusal quotes the name as it came.
    r.name = name.trimmed();
    r.pager = values[0];
    r.pin = values[1];
    if (!isRecipientName(r.name))
        return refuse(QStringLiteral("the name %1 is empty, longer than %2 characters or "
                                     "holds a character a name cannot have")
                          .arg(quoted(name))
                          .arg(CNotificationSettings::kMaxName));
    if (!isDigits(r.pager, kMinPager, kMaxPager))
        return refuse(QStringLiteral("the pager number %1 is not %2 to %3 digits")
                          .arg(quoted(r.pager))
                          .arg(kMinPager)
                          .arg(kMaxPager));
    if (!isDigits(r.pin, 0, kMaxPin))
        return refuse(
            QStringLiteral("the PIN %1 is not up to %2 digits").arg(quoted(r.pin)).arg(kMaxPin));
    // Both delays share one range and one message, so the reason does not say which of the two
    // failed.
    const auto pinDelay = boundedNumber(values[2], kMinDelay, kMaxDelay);
    const auto messageDelay = boundedNumber(values[3], kMinDelay, kMaxDelay);
    if (!pinDelay || !messageDelay)
        return refuse(QStringLiteral("a delay is not a whole number of %1 to %2 seconds")
                          .arg(kMinDelay)
                          .arg(kMaxDelay));
    r.pinDelay = *pinDelay;
    r.messageDelay = *messageDelay;
    return r;
}

// Inverse of the split in parseRecipient: pager "1234567", an empty PIN and delays 1 and 10 give
// "1234567,,1,10". This is both the [Recipients] value setRecipient writes and the tail of
// recipientMessage.
QByteArray recipientValue(const CPagingRecipient& r)
{
    return r.pager + ',' + r.pin + ',' + QByteArray::number(r.pinDelay) + ',' +
           QByteArray::number(r.messageDelay);
}

} // namespace

QStringList CNotificationSettings::load(const QString& path)
{
    *this = CNotificationSettings();
    // The path is kept after the reset so write knows where to store changes. An empty one makes
    // write succeed without touching any file.
    m_path = path;
    QStringList warnings;
    if (path.isEmpty())
        return warnings;
    const platform::ProfileFile file(path);
    // A text a message field can carry; anything else is left out, as it would shift or
    // end the messages that carry it.
    auto text = [&](const QString& section, const QString& key) {
        // A value that fails gives an empty text and one warning naming its section and key.
        const QByteArray value = file.readString(section, key).toLatin1();
        if (isPlainText(value, kMaxText) && !value.contains(','))
            return value;
        warnings << QStringLiteral("[%1] %2 left out: longer than %3 characters or holding a "
                                   "control character, \",\" or \"|\"")
                        .arg(section, key)
                        .arg(kMaxText);
        return QByteArray();
    };
    m_mailServer = text(kEmail, QStringLiteral("MailServer"));
    m_mailTo = text(kEmail, QStringLiteral("To"));
    m_mailFrom = text(kEmail, QStringLiteral("From"));
    // Entry k of the list is stored under keys numbered k + 1, so Destination1, Community1 and
    // Port1 fill m_traps[0].
    for (int k = 0; k < kTrapEntries; ++k) {
        CTrapDestination& d = m_traps[k];
        d.host = text(kSnmp, QStringLiteral("Destination%1").arg(k + 1));
        // An empty or missing community keeps the default from CTrapDestination.
        if (const QByteArray c = text(kSnmp, QStringLiteral("Community%1").arg(k + 1));
            !c.isEmpty())
            d.community = c;
        const QByteArray port = text(kSnmp, QStringLiteral("Port%1").arg(k + 1));
        // A port outside 1 to 65535 keeps the default port; a missing key does so without a
        // warning.
        if (boundedNumber(port, 1, kMaxPort))
            d.port = port;
        else if (!port.isEmpty())
            warnings << QStringLiteral("[SNMP] Port%1 %2 is no port: 162 is used")
                            .arg(k + 1)
                            .arg(quoted(port));
    }
    // Keys are taken in the file's order, which is the order recipients() and the paging reply
    // list them in.
    for (const QString& key : file.keyNames(kRecipients)) {
        // Checked before parsing, so only the first kMaxRecipients valid entries are kept and the
        // rest are named in one warning.
        if (m_recipients.size() >= kMaxRecipients) {
            warnings
                << QStringLiteral("[Recipients] beyond %1 recipients left out").arg(kMaxRecipients);
            break;
        }
        QString why;
        const QByteArray name = key.toLatin1();
        const auto r =
            parseRecipient(name, file.readString(kRecipients, key).toLatin1().split(','), &why);
        // Names are compared without regard to case, so "Ann" after "ann" counts as a second entry
        // and the first one in the file is kept.
        if (!r || indexOf(r->name) >= 0) {
            warnings << QStringLiteral("[Recipients] %1 left out: %2")
                            .arg(quoted(name), r ? QStringLiteral("a second entry") : why);
            continue;
        }
        m_recipients.append(*r);
    }
    // A chosen recipient that is not in the list is kept: the pages name it as refused.
    m_chosen1 = text(kPaging, QStringLiteral("Recipient1"));
    m_chosen2 = text(kPaging, QStringLiteral("Recipient2"));
    return warnings;
}

QByteArray CNotificationSettings::mailFrom() const
{
    // Only the sender a mail uses falls back to the default; emailBody and the stored value keep
    // the empty text.
    return m_mailFrom.isEmpty() ? QByteArray(kDefaultFrom) : m_mailFrom;
}

qsizetype CNotificationSettings::indexOf(const QByteArray& name) const
{
    // Linear search over at most kMaxRecipients names, ignoring case. The name must already be
    // trimmed, as recipient() and the setters ensure.
    for (qsizetype i = 0; i < m_recipients.size(); ++i)
        if (m_recipients[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const CPagingRecipient* CNotificationSettings::recipient(const QByteArray& name) const
{
    // Trimming here lets a console send " Ann" and still find "Ann".
    const qsizetype i = indexOf(name.trimmed());
    return i >= 0 ? &m_recipients[i] : nullptr;
}

bool CNotificationSettings::handles(int code)
{
    // Requests only read the settings; every other accepted code is a change, so each list is kept
    // in one place.
    switch (code) {
    case EmailRequest:
    case SnmpRequest:
    case PagingRequest:
    case RecipientRequest:
        return true;
    default:
        return isChange(code);
    }
}

bool CNotificationSettings::isChange(int code)
{
    switch (code) {
    case EmailSet:
    case SnmpSet:
    case PagingSet:
    case RecipientAdd:
    case RecipientChange:
    case RecipientDelete:
        return true;
    default:
        return false;
    }
}

QByteArray CNotificationSettings::emailBody() const
{
    // The stored From goes out even when empty, so the console sees what it set rather than the
    // default that mailFrom gives.
    return m_mailServer + ',' + m_mailTo + ',' + m_mailFrom;
}

QByteArray CNotificationSettings::trapsBody() const
{
    QList<QByteArray> fields;
    // For each entry in order: host, community, port. This is the same layout setTraps splits back
    // at index 3k.
    for (const CTrapDestination& d : m_traps)
        fields << d.host << d.community << d.port;
    return fields.join(',');
}

QByteArray CNotificationSettings::pagingMessage() const
{
    // Chosen names come first, then every listed recipient. With Ann chosen first, none second and
    // recipients Ann and Bob, the text is "1120,Ann,,Ann,Bob".
    QByteArray m = QByteArray::number(PagingReply) + ',' + m_chosen1 + ',' + m_chosen2;
    for (const CPagingRecipient& r : m_recipients)
        m += ',' + r.name;
    return m;
}

QByteArray CNotificationSettings::recipientMessage(int code, const CPagingRecipient& r)
{
    // The same layout serves the reply to a request and the echo of an add or change; only the
    // code differs.
    return QByteArray::number(code) + ',' + r.name + ',' + recipientValue(r);
}

std::optional<QByteArray> CNotificationSettings::answer(int code, const QByteArray& rest,
                                                        QString* why) const
{
    switch (code) {
    case EmailRequest:
        return QByteArray::number(EmailReply) + ',' + emailBody();
    case SnmpRequest:
        return QByteArray::number(SnmpReply) + ',' + trapsBody();
    case PagingRequest:
        return pagingMessage();
    case RecipientRequest:
        // rest is the whole text after the code, taken as one name; recipient() trims it and
        // matches without regard to case.
        if (const CPagingRecipient* r = recipient(rest))
            return recipientMessage(RecipientReply, *r);
        *why = QStringLiteral("no recipient %1").arg(quoted(rest));
        return std::nullopt;
    default:
        *why = QStringLiteral("not a request of the notification settings");
        return std::nullopt;
    }
}

std::optional<QByteArray> CNotificationSettings::change(int code, const QByteArray& rest,
                                                        QString* why)
{
    // An empty rest still splits into one empty field, so each setter counts its fields itself.
    const QList<QByteArray> f = rest.split(',');
    switch (code) {
    case EmailSet:
        return setEmail(f, why);
    case SnmpSet:
        return setTraps(f, why);
    case PagingSet:
        return setChosen(f, why);
    case RecipientAdd:
    case RecipientChange:
        return setRecipient(code, f, why);
    case RecipientDelete:
        return removeRecipient(f, why);
    default:
        *why = QStringLiteral("not a change of the notification settings");
        return std::nullopt;
    }
}

std::optional<QByteArray> CNotificationSettings::setEmail(const QList<QByteArray>& f, QString* why)
{
    if (f.size() != 3) {
        *why = QStringLiteral("%1 fields where 3 belong").arg(f.size());
        return std::nullopt;
    }
    // Commas cannot occur here, as the fields came from a split at commas. The check keeps control
    // characters and "|" out of the file and later mails.
    for (const QByteArray& text : f)
        if (!isPlainText(text, kMaxText)) {
            *why = QStringLiteral("%1 is longer than %2 characters or holds a control "
                                  "character or \"|\"")
                       .arg(quoted(text))
                       .arg(kMaxText);
            return std::nullopt;
        }
    // A blank server or To is refused, but a non-blank one is stored untrimmed.
    if (f[0].trimmed().isEmpty() || f[1].trimmed().isEmpty()) {
        *why = QStringLiteral("a mail server and a \"To\" address are needed");
        return std::nullopt;
    }
    // An empty "From" is the default text; it stays empty, as the console sent it.
    if (!write({{kEmail, QStringLiteral("MailServer"), QString::fromLatin1(f[0])},
                {kEmail, QStringLiteral("To"), QString::fromLatin1(f[1])},
                {kEmail, QStringLiteral("From"), QString::fromLatin1(f[2])}},
               why))
        return std::nullopt;
    // Members change only after the file write succeeded, so a failed write leaves memory and file
    // alike.
    m_mailServer = f[0];
    m_mailTo = f[1];
    m_mailFrom = f[2];
    return QByteArray::number(EmailSet) + ',' + emailBody();
}

std::optional<QByteArray> CNotificationSettings::setTraps(const QList<QByteArray>& f, QString* why)
{
    // A change always carries every entry, three fields each, so one entry cannot be sent alone.
    if (f.size() != 3 * kTrapEntries) {
        *why = QStringLiteral("%1 fields where %2 belong").arg(f.size()).arg(3 * kTrapEntries);
        return std::nullopt;
    }
    QList<CTrapDestination> traps(kTrapEntries);
    for (int k = 0; k < kTrapEntries; ++k) {
        CTrapDestination& d = traps[k];
        // Only the host is trimmed; community and port are checked as sent.
        d.host = f[3 * k].trimmed();
        // What the console means by an empty community or port: the default.
        if (!f[3 * k + 1].isEmpty())
            d.community = f[3 * k + 1];
        if (!f[3 * k + 2].isEmpty())
            d.port = f[3 * k + 2];
        // The port has already been defaulted above, so an empty port passes while "0" or "65536"
        // fails. A host with a blank inside is refused.
        if (!isPlainText(d.host, kMaxText) || d.host.contains(' ') ||
            !isPlainText(d.community, kMaxText) || !boundedNumber(d.port, 1, kMaxPort)) {
            *why = QStringLiteral("entry %1: a destination with blanks, a text longer than %2 "
                                  "characters or a port that is not 1 to %3")
                       .arg(k + 1)
                       .arg(kMaxText)
                       .arg(kMaxPort);
            return std::nullopt;
        }
    }
    // Entries equal to a default-constructed one are unused and may repeat. Any other two entries
    // equal in host, community and port, such as two "h,c,1000", are refused.
    const CTrapDestination blank;
    for (int i = 0; i < kTrapEntries; ++i)
        for (int j = i + 1; j < kTrapEntries; ++j)
            if (!(traps[i] == blank) && traps[i] == traps[j]) {
                *why = QStringLiteral("entries %1 and %2 are the same").arg(i + 1).arg(j + 1);
                return std::nullopt;
            }
    // All entries are written, unused ones too, so the file matches m_traps after the change.
    QList<Edit> edits;
    for (int k = 0; k < kTrapEntries; ++k) {
        const QString n = QString::number(k + 1);
        edits << Edit{kSnmp, QStringLiteral("Destination") + n, QString::fromLatin1(traps[k].host)}
              << Edit{kSnmp, QStringLiteral("Community") + n,
                      QString::fromLatin1(traps[k].community)}
              << Edit{kSnmp, QStringLiteral("Port") + n, QString::fromLatin1(traps[k].port)};
    }
    if (!write(edits, why))
        return std::nullopt;
    m_traps = traps;
    return QByteArray::number(SnmpSet) + ',' + trapsBody();
}

std::optional<QByteArray> CNotificationSettings::setChosen(const QList<QByteArray>& f, QString* why)
{
    if (f.size() != 2) {
        *why = QStringLiteral("%1 fields where 2 belong").arg(f.size());
        return std::nullopt;
    }
    QByteArray chosen[2];
    for (int k = 0; k < 2; ++k) {
        // A blank field clears that slot. A named one must exist and is stored with the list's own
        // spelling, so "ANN" becomes "Ann".
        if (f[k].trimmed().isEmpty())
            continue;
        const CPagingRecipient* r = recipient(f[k]);
        if (!r) {
            *why = QStringLiteral("no recipient %1").arg(quoted(f[k]));
            return std::nullopt;
        }
        chosen[k] = r->name;
    }
    // Compared after taking the list's spelling, so "ann" and "Ann" are caught as the same; two
    // empty slots are allowed.
    if (!chosen[0].isEmpty() && chosen[0] == chosen[1]) {
        *why = QStringLiteral("the same recipient twice");
        return std::nullopt;
    }
    if (!write({{kPaging, QStringLiteral("Recipient1"), QString::fromLatin1(chosen[0])},
                {kPaging, QStringLiteral("Recipient2"), QString::fromLatin1(chosen[1])}},
               why))
        return std::nullopt;
    m_chosen1 = chosen[0];
    m_chosen2 = chosen[1];
    return pagingMessage();
}

std::optional<QByteArray> CNotificationSettings::setRecipient(int code, const QList<QByteArray>& f,
                                                              QString* why)
{
    // f[0] is the name and the rest are the four values checked by parseRecipient.
    auto r = parseRecipient(f.value(0), f.mid(1), why);
    if (!r)
        return std::nullopt;
    // One lookup serves both codes: an add needs the name absent, a change needs it present.
    const qsizetype at = indexOf(r->name);
    if (code == RecipientAdd && at >= 0) {
        *why = QStringLiteral("a recipient %1 exists already").arg(quoted(m_recipients[at].name));
        return std::nullopt;
    }
    // The limit only bounds adds; a change replaces in place.
    if (code == RecipientAdd && m_recipients.size() >= kMaxRecipients) {
        *why = QStringLiteral("%1 recipients already").arg(kMaxRecipients);
        return std::nullopt;
    }
    if (code == RecipientChange && at < 0) {
        *why = QStringLiteral("no recipient %1").arg(quoted(r->name));
        return std::nullopt;
    }
    // A change keeps the name as it was written when it was added.
    if (at >= 0)
        r->name = m_recipients[at].name;
    if (!write(
            {{kRecipients, QString::fromLatin1(r->name), QString::fromLatin1(recipientValue(*r))}},
            why))
        return std::nullopt;
    if (at >= 0)
        m_recipients[at] = *r;
    else
        m_recipients.append(*r);
    return recipientMessage(code, *r);
}

std::optional<QByteArray> CNotificationSettings::removeRecipient(const QList<QByteArray>& f,
                                                                 QString* why)
{
    // A delete carries exactly one field, the name. Text with a comma in it is treated as not
    // found and quoted whole.
    const qsizetype at = f.size() == 1 ? indexOf(f[0].trimmed()) : -1;
    if (at < 0) {
        *why = QStringLiteral("no recipient %1").arg(quoted(f.join(',')));
        return std::nullopt;
    }
    const QByteArray name = m_recipients[at].name;
    // A chosen recipient that goes is chosen no more.
    QList<Edit> edits{{kRecipients, QString::fromLatin1(name), {}, true}};
    // Case is ignored, as in every name match, since a chosen name read by load may differ in case
    // from the list.
    const bool first = m_chosen1.compare(name, Qt::CaseInsensitive) == 0;
    const bool second = m_chosen2.compare(name, Qt::CaseInsensitive) == 0;
    if (first)
        edits.append({kPaging, QStringLiteral("Recipient1"), {}});
    if (second)
        edits.append({kPaging, QStringLiteral("Recipient2"), {}});
    // Removing the key and clearing the chosen slots go in one write, so the file never names a
    // removed recipient as chosen.
    if (!write(edits, why))
        return std::nullopt;
    m_recipients.removeAt(at);
    if (first)
        m_chosen1.clear();
    if (second)
        m_chosen2.clear();
    return QByteArray::number(RecipientDelete) + ',' + name;
}

bool CNotificationSettings::write(const QList<Edit>& edits, QString* why)
{
    // Without a path the edits count as written, which keeps changes in memory only.
    if (m_path.isEmpty())
        return true;
    // The edits are collected into one batch and handed to a single apply call, whose result
    // decides the whole change.
    platform::ProfileFile::Batch batch;
    for (const Edit& e : edits) {
        if (e.remove)
            batch.removeKey(e.section, e.key);
        else
            batch.setString(e.section, e.key, e.value);
    }
    platform::ProfileFile file = settingsForWriting(m_path);
    if (file.apply(batch))
        return true;
    *why = QStringLiteral("the settings file was not written: ") + file.errorString();
    return false;
}

} // namespace gwserver
