/*
 * Keeps the web update schedule and server address in the settings file and decides whether the
 * periodic check is due. Dates are stored as "MM/DD/YYYY" text and parsed back on each use. Every
 * read and write opens the profile file afresh, so nothing is cached between calls. Writes are
 * refused with false when the settings were opened read-only.
 */
#include "webupdate/webupdatesettings.h"

#include "platform/profile/profilefile.h"
#include "shell/languagetable.h"

namespace {

const QString kSectionName = QString::fromLatin1(WebUpdateSettings::kSection);
const QString kEnabledKey = QStringLiteral("Check Enabled");
const QString kFrequencyKey = QStringLiteral("Check Frequency");
const QString kLastCheckKey = QStringLiteral("Last Check Date");
const QString kBaseUrlKey = QStringLiteral("Base URL");

constexpr qint64 kWeekSeconds = 604800;

} // namespace

QString WebUpdateSchedule::dateText(const QDate& date)
{
    // Zero-padded, so a month of 7 and a day of 3 give "07/03/" followed by the four-digit year.
    return QString::asprintf("%2.2d/%2.2d/%4.4d", date.month(), date.day(), date.year());
}

QDate WebUpdateSchedule::lastCheckDay(const QString& text)
{
    const QDate epoch(1970, 1, 1);
    // "Never" and any other text not exactly 10 long fall back to the epoch, which makes any later
    // check due at once.
    if (text.size() != 10)
        return epoch;
    // Year, month and day are sliced by position and the separators are not checked; a combination
    // such as month 13 fails isValid below and also yields the epoch.
    const QDate date(platform::ProfileFile::parseLeadingInt(text.mid(6, 4)),
                     platform::ProfileFile::parseLeadingInt(text.mid(0, 2)),
                     platform::ProfileFile::parseLeadingInt(text.mid(3, 2)));
    return date.isValid() ? date : epoch;
}

bool WebUpdateSchedule::isDue(const QDateTime& now) const
{
    const QDate last = lastCheckDay(lastCheckDate);
    // Due only strictly after midnight of the last check day plus 604800 seconds, that is, from
    // just after the same weekday one week later.
    if (frequency == Weekly)
        return now > last.startOfDay().addSecs(kWeekSeconds);
    // Any frequency other than Weekly or Monthly adds three months here.
    const int months = frequency == Monthly ? 1 : 3;
    int month = last.month() + months;
    int year = last.year();
    // A target past December rolls into the next year: month 11 plus 3 gives month 2 of the
    // following year.
    if (month > 12) {
        month -= 12;
        ++year;
    }
    const QDate today = now.date();
    if (year != today.year())
        return year < today.year();
    if (month != today.month())
        return month < today.month();
    // In the target month the day of month decides. A monthly check last made on January 31
    // targets February, but no February day reaches 31, so it becomes due on March 1 through the
    // month comparison.
    return last.day() <= today.day();
}

WebUpdateSchedule WebUpdateSettings::read() const
{
    const platform::ProfileFile file(m_path);
    WebUpdateSchedule schedule;
    // Only the exact text "1" enables the check.
    schedule.enabled = file.readString(kSectionName, kEnabledKey) == QLatin1String("1");
    schedule.frequency = file.readInt(kSectionName, kFrequencyKey, WebUpdateSchedule::None);
    const QString last = file.readString(kSectionName, kLastCheckKey);
    // A missing or empty key reads as the "Never" text, which lastCheckDay treats as the epoch.
    schedule.lastCheckDate = last.isEmpty() ? QStringLiteral(GW_TEXT("Never")) : last;
    return schedule;
}

QString WebUpdateSettings::baseUrl() const
{
    return platform::ProfileFile(m_path).readString(kSectionName, kBaseUrlKey);
}

bool WebUpdateSettings::saveLastCheckDate(const QString& date)
{
    if (m_readOnly)
        return false;
    return platform::ProfileFile(m_path).writeString(kSectionName, kLastCheckKey, date);
}

bool WebUpdateSettings::saveSchedule(const WebUpdateSchedule& schedule)
{
    if (m_readOnly)
        return false;
    // Both keys go into one batch, and a single apply writes them together and reports the
    // outcome.
    platform::ProfileFile::Batch batch;
    batch.setString(kSectionName, kEnabledKey,
                    schedule.enabled ? QStringLiteral("1") : QStringLiteral("0"));
    batch.setInt(kSectionName, kFrequencyKey, schedule.frequency);
    return platform::ProfileFile(m_path).apply(batch);
}
