#pragma once

#include <QByteArray>

#include <optional>

namespace gwserver {

struct CCredentials {
    QByteArray name;
    QByteArray password;
};

// The obfuscated form of "name,password" that consoles send with the log-in
// message. It has no key; it only keeps the text from being read at a glance.
QByteArray encodeCredentials(const QByteArray& plain);

// The inverse of encodeCredentials. The text is accepted only when it is exactly
// what the encoder makes of the recovered plain text, so truncated or tampered
// input is refused instead of being turned into some other user's name.
std::optional<QByteArray> decodeCredentialText(const QByteArray& encoded);

// Decodes and splits at the first ",": the name cannot hold a comma, the password can.
std::optional<CCredentials> decodeCredentials(const QByteArray& encoded);

} // namespace gwserver
