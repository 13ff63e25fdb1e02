#pragma once

#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "logs/logservice.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/support/consolesession.h"
#include "tests/support/scriptedengine.h"
#include "tests/support/shownboxes.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace gwtest {

// What the log viewers need of a console: an engine link, the log service over it with
// short waits and its own temp folder, and message boxes answered by script.
class LogSession {
public:
    LogSession()
    {
        resetConsoleSession();
        QDir(dir.path()).mkpath(QStringLiteral("console/temp"));
        EngineConnection::Timing timing;
        timing.keepAlivePeriodMs = 3600 * 1000;
        link = std::make_unique<EngineConnection>(model, settings, timing);
        CLogService::Timing waits;
        waits.answerWaitMs = 3000;
        waits.connectWaitMs = 3000;
        service = std::make_unique<CLogService>(*link, tempDir(), waits);
    }
    ~LogSession()
    {
        service.reset();
        link.reset();
        GwMessageBox::Script::stop();
    }
    QString tempDir() const { return dir.filePath(QStringLiteral("console/temp/")); }
    QStringList tempFiles() const { return QDir(tempDir()).entryList(QDir::Files); }
    // Connects to a scripted engine that registers every console.
    bool connectToScripted(ScriptedEngine& engine)
    {
        engine.onMessage = [&engine](const QByteArray& m) {
            if (m.startsWith("100,"))
                engine.send("101,11,0,0,0,0,0");
        };
        return connectTo(engine.serverPort());
    }
    bool connectTo(quint16 port)
    {
        return link->connectTo(QStringLiteral("127.0.0.1"), port) &&
               waitFor([] { return session().registered == 1; });
    }
    static QStringList shownTexts() { return shownBoxTexts(); }

    QTemporaryDir dir;
    ConsoleSettings settings{dir.filePath(QStringLiteral("gwclient.ini"))};
    UpsDataModel model;
    std::unique_ptr<EngineConnection> link;
    std::unique_ptr<CLogService> service;
};

} // namespace gwtest
