/*
 * Encodes a WindowMessage as a 36-byte little-endian header followed by its copy-data block, and
 * takes one such frame from the front of a growing buffer. Decoding tells apart bytes still too
 * few, bytes that can never form a frame, and a complete frame, which it removes from the buffer.
 */
#include "platform/ipc/windowmessage.h"

#include <QtEndian>

namespace platform {

namespace {
constexpr char kMagic[4] = {'G', 'W', 'W', 'M'};

template <typename T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T> T get(const QByteArray& in, int at)
{
    return qFromLittleEndian<T>(in.constData() + at);
}
} // namespace

QByteArray encodeWindowMessage(const WindowMessage& m)
{
    QByteArray out(kMagic, 4);
    put<quint32>(out, m.message);
    put<quint64>(out, m.wParam);
    put<qint64>(out, m.lParam);
    put<quint32>(out, m.hasCopyData ? 1u : 0u);
    put<quint32>(out, m.copyDataKind);
    put<quint32>(out, quint32(m.copyData.size()));
    out.append(m.copyData);
    return out;
}

std::optional<WindowMessage> takeWindowMessage(QByteArray& buffer, bool& malformed)
{
    malformed = false;
    // Compares only as much of the magic as has arrived: a 2-byte buffer "GW" is incomplete, while
    // "GX" is malformed at once.
    const int magicBytes = int(std::min<qsizetype>(buffer.size(), 4));
    if (QByteArray::fromRawData(buffer.constData(), magicBytes) !=
        QByteArray::fromRawData(kMagic, magicBytes)) {
        malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < kWindowFrameHeader)
        return std::nullopt;
    const quint32 flags = get<quint32>(buffer, 24);
    const quint32 length = get<quint32>(buffer, 32);
    // Length is checked before its data arrives, so an oversized length fails now; data is allowed
    // only with flags 1.
    if (flags > 1 || length > quint32(kMaxCopyData) || (flags == 0 && length != 0)) {
        malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < kWindowFrameHeader + qsizetype(length))
        return std::nullopt;
    WindowMessage m;
    m.message = get<quint32>(buffer, 4);
    m.wParam = get<quint64>(buffer, 8);
    m.lParam = get<qint64>(buffer, 16);
    m.hasCopyData = flags == 1;
    m.copyDataKind = get<quint32>(buffer, 28);
    m.copyData = buffer.mid(kWindowFrameHeader, length);
    buffer.remove(0, kWindowFrameHeader + length);
    return m;
}

} // namespace platform
