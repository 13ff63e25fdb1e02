/*
 * Splits a message at its first comma; the code counts only when it parses strictly and is not
 * negative.
 */
#include "standins/engine/wiremessage.h"

namespace gwserver {

CWireMessage parseWireMessage(const QByteArray& text)
{
    CWireMessage message;
    const qsizetype comma = text.indexOf(',');
    const QByteArray codeText = comma < 0 ? text : text.left(comma);
    if (comma >= 0)
        message.rest = text.mid(comma + 1);
    const auto code = wire::strictInt(wire::view(codeText));
    // A negative code leaves codeValid false and code at 0.
    if (code && *code >= 0) {
        message.code = *code;
        message.codeValid = true;
    }
    return message;
}

} // namespace gwserver
