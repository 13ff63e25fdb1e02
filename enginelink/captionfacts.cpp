/*
 * Takes a snapshot of the caption facts from the session state, the UPS identity and the current
 * engine link, as they are at the moment of the call.
 */
#include "enginelink/captionfacts.h"

#include "enginelink/engineconnection.h"
#include "enginelink/engineio.h"
#include "enginelink/upsdatamodel.h"
#include "shell/sessionstate.h"

CaptionFacts currentCaptionFacts()
{
    const SessionState& s = session();
    CaptionFacts facts;
    facts.upsName = upsData().identity.upsName;
    facts.systemName = s.currentSystemName();
    facts.socketMode = s.socketMode;
    const EngineConnection* link = enginelink::currentLink();
    // Having no current link counts as not connected.
    facts.connected = link && link->isConnected();
    facts.registered = s.registered;
    facts.registrationRetries = s.registrationRetries;
    facts.monitorOnly = s.monitorOnly;
    return facts;
}
