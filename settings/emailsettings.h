#pragma once

#include "settings/settingstext.h"
#include "wire/notificationrules.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// The engine's e-mail settings as "Setup Email" shows them.
struct EmailSettings {
    static constexpr int kMaxLength = wire::notify::kMaxText;
    // Edits 1058, 1063 and 1061.
    static constexpr int kMailServerId = 1058;
    static constexpr int kToId = 1063;
    static constexpr int kFromId = 1061;
    // The "From" address the engine uses when it is given none.
    static QString defaultFrom() { return QString::fromLatin1(wire::notify::kDefaultFrom); }

    QString mailServer;
    QString to;
    QString from = defaultFrom();

    bool operator==(const EmailSettings&) const = default;
};

// 1300: mail server, "To" and "From" (up to a further "," or the rest); an empty
// "From" reads as the default. Nothing with fewer than two ",".
std::optional<EmailSettings> parseEmailAnswer(std::string_view rest);

// OK's checks in order: a mail server, then a "To" address.
std::optional<InputProblem> checkEmailSettings(const EmailSettings& settings);

// "1302,server,to,from" with the default "From" sent empty.
QByteArray emailSetMessage(const EmailSettings& settings);
