// An event action set in the Event Manager is carried out by the engine stand-in when the
// utility fails: the command runs in its directory, the mail reaches an SMTP server, the
// trap an SNMP trap receiver, the OS event log gets its line and the console the broadcast.
#include "actions/actionlink.h"
#include "actions/actionpages.h"
#include "actions/eventmanagerdlg.h"
#include "tests/support/controlsession.h"
#include "tests/support/notificationsinks.h"
#include "tests/support/standinprocess.h"
#include "tests/support/waitfor.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

class EventActionsLive : public ::testing::Test, public gwtest::ControlSession {
protected:
    void SetUp() override
    {
        session().loggedIn = 0;
        actions = std::make_unique<ActionLink>(*link, control->outlets());
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    std::unique_ptr<ActionLink> actions;
};

TEST_F(EventActionsLive, AUtilityFailureCarriesOutTheActionsSetInTheEventManager)
{
    // The mail and trap receivers of the machine, on free ports of 127.0.0.1.
    gwtest::NotificationSinks receivers(dir.path());
    const QString missing = receivers.start();
    ASSERT_TRUE(missing.isEmpty()) << qPrintable(missing);

    QDir().mkpath(path("commands"));
    QFile script(path("commands/on-battery.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$GW_EVENT_STATE $GW_EVENT_MESSAGE\" >> ran.txt\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    const QByteArray sinks =
        "[Actions]\nEvent0=1000101111\nCommandDirectory=" + path("commands").toUtf8() +
        "\nActionLog=" + path("actions.log").toUtf8() +
        "\nOsEventLog=" + path("oseventlog.txt").toUtf8() +
        "\nSyslog=0\n[Email]\nMailServer=127.0.0.1:" + QByteArray::number(receivers.smtpPort) +
        "\nTo=ops@example.com\n[SNMP]\n" +
        "Destination1=127.0.0.1\nPort1=" + QByteArray::number(receivers.trapPort) +
        // The broadcast repeats while the utility is out, so the console
        // hears it however long its registration takes.
        "\n[Event0]\nBroadcastInterval=15\n";
    gwtest::StandInProcess gwserver(GWSERVER_PATH, dir.path());
    ASSERT_TRUE(gwserver.start({}, sinks));
    ASSERT_TRUE(connectTo(gwserver.port()));
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(waitFor([this] {
        return actions->events().count() == 8 &&
               (session().availableActionKinds & ActionKind::Email);
    }));

    // The operator names the command for "Utility Power Failure" and enables it.
    const ActionTabs tabs(session().availableActionKinds);
    CEventManagerDlg manager(*actions, 0, tabs.tabOf(ActionKind::Execute), nullptr);
    auto* page = static_cast<CDelayActionPage*>(manager.page(ActionKind::Execute));
    ASSERT_TRUE(waitFor([&] { return page->loaded(); }));
    if (!page->EnabledBox()->isChecked())
        page->EnabledBox()->click();
    page->edit(0)->setText("on-battery.sh");
    page->MarkChanged();
    ASSERT_TRUE(manager.OnApply());
    ASSERT_TRUE(waitFor([&] {
        return gwtest::fileBytes(gwserver.iniPath()).contains("ExecuteSetFile=on-battery.sh");
    }));

    // Then the utility fails.
    QStringList broadcasts;
    QObject::connect(link.get(), &EngineConnection::broadcastReceived,
                     [&](const QString&, const QString& text) { broadcasts << text; });
    gwserver.stop();
    ASSERT_TRUE(gwserver.start({"--scenario", "fail 1 600", "--speed", "5"}));
    ASSERT_TRUE(connectTo(gwserver.port()));

    EXPECT_TRUE(waitFor([&] { return broadcasts.contains("Utility Power Failure"); }, 20000));
    EXPECT_TRUE(waitFor([&] {
        return gwtest::fileBytes(path("commands/ran.txt")) == "set Utility Power Failure\n";
    }));
    EXPECT_TRUE(waitFor([&] {
        return gwtest::fileBytes(path("oseventlog.txt")).contains(" Utility Power Failure\n");
    }));
    EXPECT_TRUE(receivers.mailArrives("Utility Power Failure"));
    EXPECT_TRUE(receivers.trapArrives("Utility Power Failure"));
    EXPECT_TRUE(gwtest::fileBytes(path("actions.log"))
                    .contains("execute command \"on-battery.sh\": ran, exit code 0"));
}

} // namespace
