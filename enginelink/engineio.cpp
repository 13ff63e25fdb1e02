/*
 * Keeps the process's one engine link in a global pointer and forwards requests to it, giving -1
 * when there is none.
 */
#include "enginelink/engineio.h"

#include "enginelink/engineconnection.h"

namespace enginelink {

namespace {
EngineConnection* g_link = nullptr;
}

void setCurrentLink(EngineConnection* link)
{
    g_link = link;
}

EngineConnection* currentLink()
{
    return g_link;
}

int sendRequest(std::string_view message)
{
    return g_link ? g_link->sendRequest(message) : -1;
}

} // namespace enginelink
