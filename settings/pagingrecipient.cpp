/*
 * Converts paging recipients and the paging choices between the engine's comma separated fields
 * and the dialogs' values, checks a recipient before it is saved, and builds the messages that ask
 * for, add, change and delete recipients. Delays travel in seconds but are held as spin positions,
 * with delayPosition and delaySeconds converting between them.
 */
#include "settings/pagingrecipient.h"

#include "settings/settingstext.h"
#include "shell/languagetable.h"
#include "wire/fieldreader.h"

#include <QSet>

#include <algorithm>

namespace paging {

namespace {

// A delay in seconds read as the C library reads a number.
int delayField(std::string_view field)
{
    // A missing or unreadable field counts as 0 seconds, which clamps to position 0, one second.
    return delayPosition(
        wire::FieldReader(field).number(wire::FieldReader::LastMayEnd).value_or(0));
}

} // namespace

int delayPosition(int seconds)
{
    // Out of range seconds are clamped first: with positions 0..29, 0 seconds gives 0, 10 gives 9
    // and 45 gives 29.
    return std::clamp(seconds, 1, kLastDelayPosition + 1) - 1;
}

int delaySeconds(int position)
{
    return std::clamp(position, 0, kLastDelayPosition) + 1;
}

QString delayText(int position, const QString& second, const QString& seconds)
{
    const int value = delaySeconds(position);
    return QString::number(value) + QLatin1Char(' ') + (value == 1 ? second : seconds);
}

std::optional<Recipient> parseRecipient(std::string_view rest)
{
    const wire::Fields fields(rest);
    Recipient r;
    r.name = SettingsText::shown(fields.at(0), kMaxName);
    if (r.name.isEmpty())
        return std::nullopt;
    r.pager = SettingsText::shown(fields.at(1), kMaxPager);
    r.pin = SettingsText::shown(fields.at(2), kMaxPin);
    // Answers without the delay fields keep the defaults, positions 0 and 9 (1 and 10 seconds).
    if (fields.count() > 3)
        r.pinDelay = delayField(fields.at(3));
    if (fields.count() > 4)
        r.messageDelay = delayField(fields.at(4));
    return r;
}

PagingSettings parsePagingSettings(std::string_view rest)
{
    const wire::Fields fields(rest);
    PagingSettings s;
    s.recipient1 = SettingsText::shown(fields.at(0), kMaxName);
    s.recipient2 = SettingsText::shown(fields.at(1), kMaxName);
    QSet<QString> seen;
    // Names start at the third field; the loop stops once kMaxRecipients distinct names are kept.
    for (size_t i = 2; i < fields.count() && s.names.size() < kMaxRecipients; ++i) {
        const QString name = SettingsText::shown(fields.at(i), kMaxName);
        if (!name.isEmpty() && !seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            s.names << name;
        }
    }
    return s;
}

std::optional<InputProblem> check(Recipient& recipient, bool adding, const QStringList& existing)
{
    if (adding) {
        // Only trailing blanks go; the trimmed name is left in `recipient`, so the caller sends it
        // trimmed.
        while (recipient.name.endsWith(QLatin1Char(' ')))
            recipient.name.chop(1);
        if (recipient.name.isEmpty())
            return InputProblem{kNameEdit,
                                GW_TEXT("A recipient name is required.  Please specify a "
                                        "name for the new recipient.")};
        if (existing.contains(recipient.name, Qt::CaseInsensitive))
            return InputProblem{kNameEdit,
                                GW_TEXT("This recipient already exists.  Please specify a "
                                        "new recipient name.")};
    }
    if (recipient.pager.isEmpty())
        return InputProblem{kPagerEdit,
                            GW_TEXT("A pager number is required.  Please specify a pager "
                                    "number for this recipient.")};
    if (recipient.pager.size() < kMinPager)
        return InputProblem{kPagerEdit,
                            GW_TEXT("Invalid pager number.  Please specify a pager number "
                                    "that is seven digits long.")};
    return std::nullopt;
}

QByteArray recipientMessage(Code code, const Recipient& r)
{
    using SettingsText::sent;
    // Example: positions 0 and 9 are sent as 1 and 10, so a change of Amy reads
    // "1113,Amy,<pager>,<pin>,1,10".
    return QByteArray::number(int(code)) + ',' + sent(r.name) + ',' + sent(r.pager) + ',' +
           sent(r.pin) + ',' + QByteArray::number(delaySeconds(r.pinDelay)) + ',' +
           QByteArray::number(delaySeconds(r.messageDelay));
}

QByteArray askMessage(const QString& name)
{
    return QByteArray::number(kAsk) + ',' + SettingsText::sent(name);
}

QByteArray deleteMessage(const QString& name)
{
    return QByteArray::number(kDelete) + ',' + SettingsText::sent(name);
}

} // namespace paging
