// Shutdown Clients: the reply's names, and a remote client registered with the stand-in.
#include "control/controllink.h"
#include "control/shutdownclientsdlg.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "shell/consolesettings.h"
#include "shell/sessionstate.h"
#include "tests/console/docimages.h"
#include "tests/support/controlsession.h"
#include "tests/support/standinprocess.h"
#include "tests/support/waitfor.h"
#include "wire/wiremessage.h"

#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

TEST(ShutdownClientNames, Pieces)
{
    // An empty reply yields an empty list, not a list holding one empty name.
    EXPECT_EQ(shutdownClientNames(""), QStringList());
    // Empty pieces are dropped, both between two commas and after the trailing comma, and the rest
    // keep reply order; sorting happens only in the dialog.
    EXPECT_EQ(shutdownClientNames("b,,a,"), QStringList({"b", "a"}));
    // Two names of 1 << 20 = 1048576 characters each: both stay entries, and the first is cut to
    // kMaxNameLength.
    const std::string huge(1 << 20, 'x');
    const QStringList names = shutdownClientNames(huge + "," + huge);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].size(), CShutdownClientsDlg::kMaxNameLength);
    std::string many;
    // 5000 non-empty names "pc0" to "pc4999" exceed the count bound, so the list stops at exactly
    // kMaxNames; this holds only while kMaxNames is below 5000.
    for (int i = 0; i < 5000; ++i)
        many += "pc" + std::to_string(i) + ",";
    EXPECT_EQ(shutdownClientNames(many).size(), CShutdownClientsDlg::kMaxNames);
}

TEST(ShutdownClientsDlg, SortedLinesOrNone)
{
    CShutdownClientsDlg dialog;
    // showClients sorts what it is given, so {"b", "a"} is shown as "a", "b".
    dialog.showClients({"b", "a"});
    EXPECT_EQ(dialog.lines(), QStringList({"a", "b"}));
    // An empty list is shown as the single line "(None)" and replaces the earlier lines.
    dialog.showClients({});
    EXPECT_EQ(dialog.lines(), QStringList{"(None)"}) << "a second reply replaces the first";
}

TEST(ShutdownClientsDlg, ARemoteClientOfTheStandInIsListed)
{
    gwtest::ControlSession console;
    gwtest::StandInProcess gwserver(GWSERVER_PATH, console.dir.path());
    ASSERT_TRUE(gwserver.start({}, "[ShutdownClients]\nStatic=DEMO-WS\n"));
    ASSERT_TRUE(console.connectTo(gwserver.port()));

    QTcpSocket remote;
    remote.connectToHost(QHostAddress::LocalHost, gwserver.port());
    ASSERT_TRUE(remote.waitForConnected(5000));
    // A second, raw socket sends one framed message that registers it under the name FILESERVER.
    remote.write(wire::frame("100,11,0,2,127.0.0.1,FILESERVER,2"));
    // Waiting for the "101," reply makes sure the registration is in place before the console asks
    // for the list.
    ASSERT_TRUE(waitFor([&] { return remote.bytesAvailable() > 0; }));
    EXPECT_TRUE(remote.readAll().startsWith("101,"));

    auto dialog = console.control->createShutdownClientsDialog(nullptr);
    dialog->show();
    // The list comes back asynchronously, so the test polls until both names are shown, static and
    // registered, in sorted order.
    ASSERT_TRUE(waitFor([&] { return dialog->lines().size() == 2; }));
    EXPECT_EQ(dialog->lines(), QStringList({"DEMO-WS", "FILESERVER"}));
    saveDocImage(dialog.get(), "shutdown-clients.png");
    // The console's list exchange must not reach the registered client's socket.
    EXPECT_EQ(remote.bytesAvailable(), 0) << "a shutdown client gets no console traffic";
}

} // namespace
