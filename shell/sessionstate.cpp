/*
 * Holds the process's one SessionState and names the watched system for messages.
 */
#include "shell/sessionstate.h"

#include "shell/languagetable.h"

SessionState& session()
{
    static SessionState state;
    return state;
}

QString SessionState::shownSystemName() const
{
    return socketMode ? m_currentSystemName : Translate("(Local System)");
}
