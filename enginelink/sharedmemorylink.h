#pragma once

#include "platform/shm/sharedblock.h"

#include <memory>
#include <string>
#include <string_view>

// The console's side of the shared blocks of a local engine: requests are appended to
// the server block, answers taken from the client block. Each access holds the block's
// lock, so an engine that locks too never sees a half-written message.
class SharedMemoryLink {
public:
    // The error of each open, 0 when it succeeded (2: the block does not exist).
    struct Errors {
        int server = 0;
        int client = 0;
        bool ok() const { return server == 0 && client == 0; }
    };

    // Opens both blocks; keeps neither unless both opened.
    Errors open();

    // Appends the message with its "||"; -1 without a server block or when it does not
    // fit, otherwise the characters written.
    int send(std::string_view message);
    // What the engine wrote since the last take; empty when nothing waits.
    std::string take();

private:
    std::unique_ptr<platform::SharedBlock> m_server;
    std::unique_ptr<platform::SharedBlock> m_client;
};
