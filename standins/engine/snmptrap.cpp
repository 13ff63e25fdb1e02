/*
 * Encodes an SNMPv2c trap in BER by hand. Small helpers build lengths, integers and object
 * identifiers as tag-length-value triples, and snmpTrapPacket nests them into varbinds, the trap
 * PDU and the message.
 */
#include "standins/engine/snmptrap.h"

#include <QList>

namespace gwserver {

namespace {

QByteArray berLength(qsizetype n)
{
    // Short form below 128, otherwise 0x81 or 0x82 followed by the length bytes: 300 gives 82 01
    // 2C.
    if (n < 0x80)
        return QByteArray(1, char(n));
    if (n < 0x100)
        return QByteArray("\x81") + char(n);
    return QByteArray("\x82") + char((n >> 8) & 0xFF) + char(n & 0xFF);
}

QByteArray tlv(quint8 tag, const QByteArray& value)
{
    return char(tag) + berLength(value.size()) + value;
}

QByteArray berInteger(quint8 tag, qint64 v)
{
    QByteArray bytes;
    // Minimal two's complement, high byte first, stopping once only sign bits remain: 200 gives 00
    // C8 and -200 gives FF 38.
    do {
        bytes.prepend(char(v & 0xFF));
        v >>= 8;
    } while (v != 0 && v != -1);
    // Keep the sign: a positive value whose top bit is set gets a leading zero.
    if (v == 0 && (bytes[0] & 0x80))
        bytes.prepend('\0');
    if (v == -1 && !(bytes[0] & 0x80))
        bytes.prepend('\xFF');
    return tlv(tag, bytes);
}

QByteArray berOid(const QList<quint32>& arcs)
{
    // The first two arcs share one byte, so 1.3 gives 0x2B. Each later arc is base 128 with the
    // high bit set on all but its last byte, so 300 gives 82 2C.
    QByteArray bytes(1, char(arcs[0] * 40 + arcs[1]));
    for (qsizetype i = 2; i < arcs.size(); ++i) {
        QByteArray part(1, char(arcs[i] & 0x7F));
        for (quint32 v = arcs[i] >> 7; v != 0; v >>= 7)
            part.prepend(char(0x80 | (v & 0x7F)));
        bytes += part;
    }
    return tlv(0x06, bytes);
}

QByteArray varbind(const QList<quint32>& oid, const QByteArray& value)
{
    return tlv(0x30, berOid(oid) + value);
}

const QList<quint32> kArc = {1, 3, 6, 1, 4, 1, 32473, 1};

QList<quint32> under(QList<quint32> arc, std::initializer_list<quint32> more)
{
    for (const quint32 a : more)
        arc.append(a);
    return arc;
}

} // namespace

QByteArray snmpTrapPacket(const QByteArray& community, quint32 requestId, quint32 upTimeTicks,
                          int event, bool set, const QByteArray& message)
{
    // sysUpTime.0 and snmpTrapOID.0 come first, as SNMPv2 traps require. They are followed by the
    // event's index, its state (1 set, 0 cleared) and its message.
    const QByteArray bindings =
        varbind({1, 3, 6, 1, 2, 1, 1, 3, 0}, berInteger(0x43, upTimeTicks)) +
        varbind({1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0}, berOid(under(kArc, {0, set ? 1u : 2u}))) +
        varbind(under(kArc, {1, 1}), berInteger(0x02, event)) +
        varbind(under(kArc, {1, 2}), berInteger(0x02, set ? 1 : 0)) +
        varbind(under(kArc, {1, 3}), tlv(0x04, message));
    // Tag 0xA7 is the SNMPv2-Trap PDU, with error status and error index 0.
    const QByteArray pdu = tlv(0xA7, berInteger(0x02, requestId) + berInteger(0x02, 0) +
                                         berInteger(0x02, 0) + tlv(0x30, bindings));
    // Version 1 marks SNMPv2c.
    return tlv(0x30, berInteger(0x02, 1) + tlv(0x04, community) + pdu);
}

} // namespace gwserver
