#include "console/logingate.h"

#include "shell/languagetable.h"
#include "shell/sessionstate.h"

bool LoginGate::pass(const QString& englishText) const
{
    // An engine without log-in security has nothing to log in to.
    if (m_session.loggedIn || !m_session.loginEnabled)
        return true;
    if (!m_openLogIn)
        return true;
    return m_openLogIn(Translate(englishText)) != kClosedByConsole;
}
