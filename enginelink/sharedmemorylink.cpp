/*
 * Opens the two shared blocks of a local engine and moves messages through them. Each send or take
 * holds that block's lock while wire::sharedblock handles the byte layout. Both opens are always
 * attempted, so the error of each block is reported.
 */
#include "enginelink/sharedmemorylink.h"

#include "wire/sharedblocktext.h"

SharedMemoryLink::Errors SharedMemoryLink::open()
{
    Errors errors;
    auto server =
        platform::SharedBlock::open(QLatin1String(wire::sharedblock::kServerBlock), &errors.server);
    auto client =
        platform::SharedBlock::open(QLatin1String(wire::sharedblock::kClientBlock), &errors.client);
    // On partial success the block that did open is released when its local goes out of scope, and
    // the members keep their previous blocks.
    if (errors.ok()) {
        m_server = std::move(server);
        m_client = std::move(client);
    }
    return errors;
}

int SharedMemoryLink::send(std::string_view message)
{
    // With no server block nothing is sent and -1 is returned.
    if (!m_server)
        return -1;
    const platform::SharedBlock::Lock lock(*m_server);
    return wire::sharedblock::append(m_server->data(), m_server->size(), message);
}

std::string SharedMemoryLink::take()
{
    if (!m_client)
        return {};
    const platform::SharedBlock::Lock lock(*m_client);
    return wire::sharedblock::take(m_client->data(), m_client->size());
}
