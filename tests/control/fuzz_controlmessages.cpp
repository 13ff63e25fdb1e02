// libFuzzer target of the control's readers of engine messages: the command list (351),
// the outlet configuration and states (315, 1375), the schedule (701-703) and the
// shutdown clients (121). Every input is read without a crash and within the bounds.
#include "control/commandtable.h"
#include "control/outletconfiguration.h"
#include "control/schedulemodel.h"
#include "control/shutdownclientsdlg.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view rest(reinterpret_cast<const char*>(data), size);
    CommandTable table;
    table.parse(rest);
    if (table.count() > CommandTable::kMaxEntries)
        std::abort();
    for (int i = 0; i < table.count(); ++i)
        if (table.at(i)->name.size() > CommandDefinition::kMaxNameLength)
            std::abort();
    OutletConfiguration outlets;
    outlets.applyConfiguration(rest);
    outlets.applyStates(rest);
    if (outlets.outlets.size() > OutletConfiguration::kMaxOutlets)
        std::abort();
    ScheduleList schedule;
    schedule.add(rest);
    schedule.dayMarks(2026, 2);
    schedule.remove(rest);
    if (shutdownClientNames(rest).size() > CShutdownClientsDlg::kMaxNames)
        std::abort();
    return 0;
}
