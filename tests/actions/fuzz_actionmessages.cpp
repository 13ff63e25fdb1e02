// libFuzzer target of the console's readers of the event action messages: the kind sets
// (1000), an event's flags (510, 1010), every kind's reply, an old engine's settings
// (515) and the outlet sides (1130, 1133). Every input is read without a crash and within
// the bounds.
#include "actions/actionmessages.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view rest(reinterpret_cast<const char*>(data), size);
    parseKindSets(rest);
    parseEventFlags(rest);
    for (const ActionKindInfo& kind : actionKinds()) {
        if (const auto reply = parseActionMessage(kind.bit, rest)) {
            const ActionLayout layout = layoutOf(kind.bit);
            if (reply->settings.delays.size() != layout.delays ||
                reply->settings.texts.size() != layout.texts)
                std::abort();
            for (const int delay : reply->settings.delays)
                if (delay < 0 || delay > kMaxDelaySeconds)
                    std::abort();
            actionSaveMessage(kind, *reply);
        }
    }
    if (const auto old = OldEngineSettings::parse(rest))
        old->saveMessage();
    if (const auto outlets = parseOutletReply(rest, 64); outlets && outlets->entries.size() > 64)
        std::abort();
    return 0;
}
