/*
 * Runs every member of a fleet plan as its own core and server in one process. Each server gets
 * the shared options with the member's own port and bind address. Listening, connection counting
 * and shutdown are done member by member. Core and server are held by unique_ptr, so the core
 * handed to a server keeps its address when the vector moves the member.
 */
#include "standins/engine/fleetserver.h"

namespace gwserver {

CFleetServer::CFleetServer(const CFleetPlan& plan, const QByteArray& computerName,
                           const CEngineServer::Options& options)
{
    m_members.reserve(size_t(plan.size()));
    for (int i = 0; i < plan.size(); ++i) {
        Member member;
        member.core = std::make_unique<CEngineCore>(plan.member(i), computerName);
        CEngineServer::Options own = options;
        own.port = plan.member(i).port;
        own.address = QHostAddress(plan.member(i).bindAddress);
        member.server = std::make_unique<CEngineServer>(*member.core, own);
        m_members.push_back(std::move(member));
    }
}

bool CFleetServer::listen(QString* error)
{
    for (Member& member : m_members) {
        // The first failure stops the loop and shuts down every member, including those already
        // listening.
        if (member.server->listen())
            continue;
        if (error)
            *error = QStringLiteral("%1 cannot listen on port %2: %3")
                         .arg(QString::fromLatin1(member.core->settings().simulation.upsName))
                         .arg(member.core->settings().port)
                         .arg(member.server->errorString());
        shutdown();
        return false;
    }
    return true;
}

int CFleetServer::connectionCount() const
{
    int count = 0;
    for (const Member& member : m_members)
        count += member.server->connectionCount();
    return count;
}

void CFleetServer::shutdown()
{
    for (Member& member : m_members)
        member.server->shutdown();
}

} // namespace gwserver
