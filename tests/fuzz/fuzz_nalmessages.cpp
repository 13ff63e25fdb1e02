// The network alert log conversation, whatever its peer sends: the console's reading of
// the server's blocks and records (the input cut into receives of at most 1024 bytes),
// and the server stand-in's reading of a query and of an engine's alert.
#include "alertlog/nalconversation.h"
#include "alertlog/nalrecordtable.h"
#include "standins/netlogsvc/nalalert.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    NalRecordTable table(1000);
    table.startLoad({"(All)"});
    NalConversation conversation([](std::string_view) {});
    conversation.setRecordCallback([&](std::string_view body) { return table.take(body); });
    for (size_t at = 0; at < input.size(); at += 1024) {
        conversation.receive(input.substr(at, 1024));
        table.takeRows();
        table.takeNewSystems();
    }
    netlogsvc::NalQuery::parse(input);
    if (const auto alert = netlogsvc::NalAlert::parse(input)) {
        const QByteArray body = alert->body();
        netlogsvc::NalAlert::parse(std::string_view(body.constData(), size_t(body.size())));
    }
    return 0;
}
