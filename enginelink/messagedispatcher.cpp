/*
 * Maps message codes to handlers and passes each message's rest to the handler for its code. A
 * code without a handler gets Continue and is logged only when it is not on the ignored list.
 * parseBroadcast splits a broadcast's rest into sender and text.
 */
#include "enginelink/messagedispatcher.h"

#include "enginelink/enginelog.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <algorithm>
#include <array>

namespace {

// Searched linearly for every message without a handler; the order of the codes does not matter.
constexpr std::array kIgnored = {
    100,  104,  107,  120,  150,  190,  191,  192,  193,  200,  202,  206,  220,  221,
    300,  310,  312,  314,  316,  320,  350,  380,  400,  500,  501,  505,  506,  507,
    511,  512,  516,  517,  551,  553,  554,  555,  600,  700,  900,  901,  902,  903,
    904,  905,  906,  907,  908,  1001, 1002, 1011, 1012, 1021, 1022, 1031, 1032, 1041,
    1042, 1051, 1052, 1061, 1062, 1071, 1072, 1081, 1082, 1091, 1092, 1101, 1102, 1110,
    1112, 1113, 1114, 1120, 1121, 1132, 1135, 1300, 1301, 1302, 1350, 1351, 1352, 1376};

} // namespace

void MessageDispatcher::setHandler(int code, Handler handler)
{
    m_handlers.insert(code, std::move(handler));
}

void MessageDispatcher::removeHandler(int code)
{
    m_handlers.remove(code);
}

MessageDispatcher::Outcome MessageDispatcher::dispatch(int code, std::string_view rest) const
{
    const auto handler = m_handlers.constFind(code);
    // A code registered with an empty handler counts as unhandled.
    if (handler == m_handlers.cend() || !*handler) {
        if (!isRecognisedAndIgnored(code))
            qCDebug(lcEngine) << "unknown message code" << code << "ignored";
        return Continue;
    }
    // The handler's outcome decides whether the rest of the batch is processed.
    return (*handler)(rest);
}

bool MessageDispatcher::isRecognisedAndIgnored(int code)
{
    return std::find(kIgnored.begin(), kIgnored.end(), code) != kIgnored.end();
}

std::optional<BroadcastMessage> parseBroadcast(std::string_view rest)
{
    using wire::FieldReader;
    FieldReader reader(rest);
    const std::optional<std::string_view> number = reader.field(); // not used
    // The sender must be followed by a comma; without one there is no broadcast.
    const std::optional<std::string_view> sender = number ? reader.field() : std::nullopt;
    if (!sender)
        return std::nullopt;
    BroadcastMessage message;
    message.sender = wire::text(*sender);
    // A missing text reads as empty.
    message.text = wire::text(reader.field(FieldReader::LastMayEnd).value_or(""));
    return message;
}
