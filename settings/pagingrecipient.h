#pragma once

#include "settings/settingstext.h"
#include "wire/notificationrules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// What the engine keeps of a paging recipient and of the paging choices, and the
// messages that carry them. Texts from the engine longer than the console allows are cut;
// texts sent leave "," and "|" out (SettingsText::sent).
namespace paging {

constexpr int kMaxName = wire::notify::kMaxRecipientName;
constexpr int kMaxPager = wire::notify::kMaxPager;
constexpr int kMinPager = wire::notify::kMinPager;
constexpr int kMaxPin = wire::notify::kMaxPin;
// The most recipient names taken from one answer; an engine that sends more is wrong.
constexpr int kMaxRecipients = 4096;

// Delays are shown as spin positions 0..29, standing for 1..30 seconds.
constexpr int kLastDelayPosition = wire::notify::kMaxDelay - wire::notify::kMinDelay;
int delayPosition(int seconds);
int delaySeconds(int position);
// "%d Second" for one second, "%d Seconds" otherwise; the words come translated.
QString delayText(int position, const QString& second, const QString& seconds);

struct Recipient {
    QString name;
    QString pager;
    QString pin;
    int pinDelay = 0;     // position
    int messageDelay = 9; // position
    bool operator==(const Recipient&) const = default;
};

// 1110: name, pager number, PIN, PIN delay and message delay in seconds; missing fields
// keep the cleared values. Nothing without a name.
std::optional<Recipient> parseRecipient(std::string_view rest);

// 1120: recipient 1, recipient 2 (empty for none) and every recipient's name; the names
// without empty ones and without repeats (regardless of case), at most kMaxRecipients.
struct PagingSettings {
    QString recipient1;
    QString recipient2;
    QStringList names;
};
PagingSettings parsePagingSettings(std::string_view rest);

// The edits the checks put the focus into.
constexpr int kNameEdit = 1145;
constexpr int kPagerEdit = 1267;

// The checks of a recipient before it is saved, in the order the operator is told. When
// adding, trailing blanks are removed from the name first. `existing` are the names
// already in the list (compared without regard to case).
std::optional<InputProblem> check(Recipient& recipient, bool adding, const QStringList& existing);

enum Code {
    kAskSettings = 1121,
    kSetChoices = 1122,
    kAsk = 1111,
    kAdd = 1112,
    kChange = 1113,
    kDelete = 1114
};
// 1112 or 1113 with the delays in seconds.
QByteArray recipientMessage(Code code, const Recipient& recipient);
QByteArray askMessage(const QString& name);
QByteArray deleteMessage(const QString& name);

} // namespace paging
