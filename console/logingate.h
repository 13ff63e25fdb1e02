#pragma once

#include <QString>

#include <functional>

class SessionState;

// Settings dialogs and tools offer a log-in first when the operator is not logged in.
// Cancelling the log-in still opens the tool, which then only shows its data; only a
// log-in dialog that the console closed itself (for example because the server went
// away) stops the command.
class LoginGate {
public:
    // Result of a dialog the console closed itself.
    static constexpr int kClosedByConsole = 5;

    // Runs the larger Log In dialog with the (translated) text and returns its result.
    using OpenLogIn = std::function<int(const QString& text)>;

    LoginGate(const SessionState& session, OpenLogIn openLogIn)
        : m_session(session), m_openLogIn(std::move(openLogIn))
    {}

    // Whether the command goes on.
    bool pass(const QString& englishText) const;

private:
    const SessionState& m_session;
    OpenLogIn m_openLogIn;
};
