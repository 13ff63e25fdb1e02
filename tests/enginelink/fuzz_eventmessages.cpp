// libFuzzer target of the event messages: any event table, event change or threshold
// crossing leaves the table within its 30 definitions and the alarms within 256.
#include "enginelink/eventdata.h"
#include "enginelink/upsdatamodel.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static UpsDataModel model;
    static EventData events(model, [] { return QDateTime(); });
    static const bool defined = [] {
        model.applyDefinitions("0,Input Voltage,Input,1,1,1,V,230,3,"
                               "1,Battery Status,Battery,2,0,0,Charged|Discharging,0,0",
                               2);
        return true;
    }();
    (void)defined;
    if (size == 0)
        return 0;
    // The first byte picks the message, the rest is its body.
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        events.applyTable(rest);
        break;
    case 1:
        events.applyChange(rest);
        break;
    default:
        events.applyCrossing(rest);
        break;
    }
    const EventTable& table = events.table();
    if (table.count() < 0 || table.count() > EventTable::kMaxEvents ||
        events.alarms().count() > AlarmList::kMaxAlarms)
        std::abort();
    for (int e = 0; e < table.count(); ++e)
        (void)table.at(e).setMessage.size();
    return 0;
}
