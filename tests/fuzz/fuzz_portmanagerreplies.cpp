// The port manager client's reading of replies, whatever the peer sends.
#include "enginelink/portmanagerclient.h"
#include "wire/receivebuffer.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_portmanagerreplies";
    static char* argv[] = {name, nullptr};
    // QCoreApplication may be built only once per process and keeps references to argc and argv,
    // so all three are static and shared by every input.
    static QCoreApplication app(argc, argv);
    PortManagerClient client;
    wire::ReceiveBuffer buffer;
    buffer.append(reinterpret_cast<const char*>(data), size);
    std::string_view message;
    // Each whole message the buffer can cut is handed to the client in order; the loop stops when
    // takeMessage reports no further message.
    while (buffer.takeMessage(&message))
        client.handleReply(message);
    return 0;
}
