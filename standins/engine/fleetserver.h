#pragma once

#include "standins/engine/enginecore.h"
#include "standins/engine/engineserver.h"
#include "standins/engine/fleet.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace gwserver {

// The members of a fleet plan, each a core with its own TCP side, in one process.
class CFleetServer {
public:
    CFleetServer(const CFleetPlan& plan, const QByteArray& computerName,
                 const CEngineServer::Options& options);

    // Listens on every member's port; on the first that fails, says which in error and
    // closes the others.
    bool listen(QString* error);
    int size() const { return int(m_members.size()); }
    quint16 port(int member) const { return m_members[member].server->port(); }
    CEngineCore& core(int member) { return *m_members[member].core; }
    const CEngineCore& core(int member) const { return *m_members[member].core; }
    const CEngineServer& server(int member) const { return *m_members[member].server; }
    int connectionCount() const;
    // Goodbye (103) to every console of every member.
    void shutdown();

private:
    struct Member {
        std::unique_ptr<CEngineCore> core;
        std::unique_ptr<CEngineServer> server;
    };
    std::vector<Member> m_members;
};

} // namespace gwserver
