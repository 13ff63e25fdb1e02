#pragma once

#include <QByteArray>
#include <QList>

namespace gwserver {

class CEngineCore;
class CEngineSession;

// The event action messages of one console: the action requests and saves of every
// kind, the outlet sides (1131-1135), an old engine's settings (516, 517). False for
// any other code.
bool handleActionMessage(CEngineCore& core, const CEngineSession& session, int code,
                         const QByteArray& rest, QList<QByteArray>& out);

} // namespace gwserver
