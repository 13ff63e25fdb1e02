// The single-instance channel's frames: any bytes give whole messages or a clear
// "malformed", and a message read back encodes to the bytes it came from.
#include "platform/ipc/windowmessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray buffer(reinterpret_cast<const char*>(data), qsizetype(size));
    for (;;) {
        const QByteArray before = buffer;
        bool malformed = false;
        const auto message = platform::takeWindowMessage(buffer, malformed);
        if (malformed || !message)
            break;
        const qsizetype used = before.size() - buffer.size();
        if (used <= 0 || platform::encodeWindowMessage(*message) != before.left(used))
            std::abort();
        if (message->copyData.size() > platform::kMaxCopyData)
            std::abort();
    }
    return 0;
}
