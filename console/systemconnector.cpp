/*
 * Records a requested system and port and makes that system the session's current one, as a
 * successful connect does; it always reports success.
 */
#include "console/systemconnector.h"

#include "console/shell/sessionstate.h"

bool PendingSystemConnector::connectTo(const QString& system, int port) {
    m_system = system;
    m_port = port;
    session().setCurrentSystemName(system);
    return true;
}
