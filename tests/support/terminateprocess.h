#pragma once

#include <QProcess>

#include <csignal>

namespace gwtest {

// Ends a stand-in with SIGTERM as an operator would; the exit code, or -1 when it did not
// stop within five seconds (then it is killed) or did not exit normally. A process that
// is not running is left alone (a process id of 0 would signal the whole group).
inline int terminateProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace gwtest
