/*
 * Reads facts about the running process and host: the resolved /proc/self/exe link, the host name
 * shortened for peers, and the descriptor limit, which it lifts to the hard maximum.
 */
#include "platform/system/systeminfo.h"

#include <QFileInfo>

#include <climits>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

QString programPath()
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? self.canonicalFilePath() : QString();
}

QString computerName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps a final zero even if the name is truncated
    // without one.
    if (::gethostname(name, sizeof name - 1) != 0)
        return QStringLiteral("localhost");
    QString text = QString::fromLocal8Bit(name);
    // With no dot, indexOf gives -1 and left(-1) keeps the whole text; "host.lan" gives "host".
    text = text.left(text.indexOf(QLatin1Char('.')));
    return text.left(15);
}

long raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    // When the soft limit already equals the hard one, nothing is set and that value is returned.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return -1;
    }
    return long(limit.rlim_cur);
}

} // namespace platform
