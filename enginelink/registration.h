#pragma once

#include "wire/credentials.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string_view>

// What the console says when it registers and logs in, and how it reads the engine's
// answer to a registration.
namespace Registration {

constexpr int kConsoleMajor = 11;
constexpr int kConsoleMinor = 0;
constexpr int kMaxRetries = 30;   // refusals repeated before the operator is told
constexpr int kStopRetrying = 31; // retries value that ends retrying

// The registration request (100) for the system, from this computer.
QString registerMessage(const QString& systemName, const QString& computerName);

struct Reply {
    bool hasFields = false; // the rest held a ","; without one the batch stops
    int major = 0;
    int minor = 0;
    int monitorOnly = 0;
};
Reply parseAccepted(std::string_view rest); // 101

// 10.0 and 10.1 engines cannot serve this console.
bool versionRefused(int major, int minor);
// 2 for engines from 10.2 on, -1 for older ones.
int engineLevel(int major, int minor);
// The codes asked for right after registration, in order.
QList<int> initialRequests(int engineLevel, bool socketMode);
// Action kinds an engine offers: all but the UPS shutdown to a monitor-only console.
constexpr quint32 kAllActionKinds = 0x3D;
constexpr quint32 kMonitorOnlyActionKinds = 0x2D;

// The English text for a refusal reason (102).
QString refusalText(int reason);

// The credentials of a log-in, obfuscated as the engine expects: name, "," and password.
using wire::encodeCredentials;

// Whether the log-in message can carry these credentials to the engine: each character
// needs a one-byte form, and the encoding must not hold "||" or end in "|" (either would
// cut the message) nor hold a zero byte (which ends a text for a C reader).
bool canSendCredentials(const QString& name, const QString& password);

} // namespace Registration
