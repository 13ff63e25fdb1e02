#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace platform {

// Message numbers that cross between processes.
constexpr quint32 kWmCopyData = 0x004A;
constexpr quint32 kWmCommand = 0x0111;

// One window message as it travels between processes. A copy-data message carries
// its dwData number and its block of bytes.
struct WindowMessage {
    quint32 message = 0;
    quint64 wParam = 0;
    qint64 lParam = 0;
    bool hasCopyData = false;
    quint32 copyDataKind = 0;
    QByteArray copyData;

    bool operator==(const WindowMessage&) const = default;
};

// The frame on the wire: "GWWM", message, wParam, lParam, flags, dwData, length, data.
// Integers are little-endian. A block may hold at most kMaxCopyData bytes.
constexpr int kWindowFrameHeader = 36;
constexpr int kMaxCopyData = 64 * 1024;

QByteArray encodeWindowMessage(const WindowMessage& message);

// Takes one frame from the front of buffer. Returns nothing while the frame is
// incomplete; sets malformed (and returns nothing) when it can never be valid.
std::optional<WindowMessage> takeWindowMessage(QByteArray& buffer, bool& malformed);

} // namespace platform
