// Find Systems and Find Network Alert Log Servers over the loopback subnet, and what
// Auto Discover adds to the system list.
#include "platform/system/systeminfo.h"
#include "shell/consolesettings.h"
#include "systems/findserversdlg.h"
#include "systems/systemlistdlg.h"
#include "tests/console/docimages.h"
#include "tests/support/waitfor.h"
#include "tests/systems/loopbacksubnet.h"

#include <QApplication>
#include <QHostInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Item texts from top to bottom, to compare the list with foundServerLine of each result.
QStringList linesOf(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Indices of the results marked chosen, e.g. {0, 1} after both items were selected and accepted.
QList<int> chosenOf(const QList<FoundServer>& results)
{
    QList<int> chosen;
    for (int i = 0; i < results.size(); ++i) {
        if (results[i].chosen)
            chosen << i;
    }
    return chosen;
}

// Scans the loopback subnet by address.
void scanLoopback(CFindServersDlg& dialog)
{
    dialog.useAddress(true);
    // Each octet is padded to three characters, the form the address field shows.
    dialog.findChild<QLineEdit*>("address")->setText("127.  0.  0.  1");
    dialog.start();
}

TEST(FoundServerLine, WithAndWithoutAName)
{
    // Without a name the line is address and port; a name goes in angle brackets after the
    // address.
    EXPECT_EQ(foundServerLine({"", "10.0.0.5", 0, 4005, false}), "10.0.0.5 on port 4005");
    EXPECT_EQ(foundServerLine({"ups5", "10.0.0.5", 0, 4005, false}),
              "10.0.0.5 <ups5> on port 4005");
}

TEST_F(LoopbackSubnet, FindSystemsListsTheHostsAndAutoDiscoverAddsTheChosenOnes)
{
    QTemporaryDir dir;
    ConsoleSettings stored(dir.filePath("gwclient.ini"));
    CSystemListDlg list(stored, {});
    // A row for .9 with port 1 and a description, to see how a discovered host merges into it.
    list.addRow("127.0.0.9", "1", "kept", false);

    CFindServersDlg find(&list, PortManagerClient::kEngineService, false, settings());
    EXPECT_EQ(find.windowTitle(), "Find Systems");
    EXPECT_EQ(find.findChild<QPushButton*>("ok")->text(), "Add");
    scanLoopback(find);
    EXPECT_EQ(find.findChild<QLineEdit*>("name")->text(), "localhost")
        << "the address's name is looked up";
    // Of the six managers only .5 and .9 offer the engine service: .33 refuses registration, .77
    // offers only service 5, .120 stays silent and .200 answers only for service 5.
    ASSERT_EQ(find.results().size(), 2);
    EXPECT_EQ(linesOf(find.list()), QStringList({foundServerLine(find.results()[0]),
                                                 foundServerLine(find.results()[1])}));
    EXPECT_TRUE(find.list()->item(0)->text().startsWith("127.0.0.5 "));
    find.resize(460, 320);
    saveDocImage(&find, "find-systems.png");

    QPushButton* ok = find.findChild<QPushButton*>("ok");
    // Add stays disabled until something is selected.
    EXPECT_FALSE(ok->isEnabled());
    find.list()->item(0)->setSelected(true);
    find.list()->item(1)->setSelected(true);
    EXPECT_TRUE(ok->isEnabled());
    find.accept();
    EXPECT_EQ(chosenOf(find.results()), QList<int>({0, 1}));

    // Names are cleared so that a new row must fall back to the address, as row 1 shows.
    QList<FoundServer> nameless = find.results();
    for (FoundServer& server : nameless)
        server.name.clear();
    list.addDiscovered(nameless);
    ASSERT_EQ(list.systems().size(), 2);
    // The existing .9 row is updated in place, so two rows remain rather than three.
    EXPECT_EQ(list.systems().rows()[0].port, "4009") << "a listed system takes the port found";
    EXPECT_EQ(list.systems().rows()[0].description, "kept");
    EXPECT_EQ(list.systems().rows()[1].name, "127.0.0.5");
    EXPECT_EQ(list.systems().rows()[1].port, "4005");
}

TEST_F(LoopbackSubnet, AutoDiscoverRunsFindSystemsRegisteredAndAddsWhatWasPicked)
{
    QTemporaryDir dir;
    ConsoleSettings stored(dir.filePath("gwclient.ini"));
    QList<QDialog*> registered;
    CSystemListDlg list(stored, [&](QDialog* dialog) { registered << dialog; });
    list.setProbeSettings(settings());
    QList<FoundServer> picked;
    // The click below runs the dialog modally and does not return until it closes, so this
    // zero-delay timer is what drives the dialog from inside that loop.
    QTimer::singleShot(0, [&] {
        auto* find = qobject_cast<CFindServersDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(find, nullptr);
        EXPECT_TRUE(registered.contains(find));
        scanLoopback(*find);
        // Item 1 is .9, since results come in host order.
        find->list()->item(1)->setSelected(true);
        find->findChild<QPushButton*>("ok")->click();
        picked = find->results();
    });
    list.findChild<QPushButton*>("autoDiscover")->click();
    ASSERT_EQ(picked.size(), 2);
    ASSERT_EQ(list.systems().size(), 1) << "only the picked host";
    const FoundServer& nine = picked[1];
    // The row takes the found name, or the address when the name is empty.
    EXPECT_EQ(list.systems().rows()[0].name, nine.name.isEmpty() ? nine.address : nine.name);
    EXPECT_EQ(list.systems().rows()[0].port, "4009");
}

TEST(FindServers, OpensAtOnceAndShowsThisComputersAddressWhenItIsKnown)
{
    // Skipped where the computer name resolves to no IPv4 address, since then the field has
    // nothing to show.
    const QHostInfo own = QHostInfo::fromName(platform::computerName());
    const bool hasIpv4 = std::any_of(own.addresses().begin(), own.addresses().end(), [](auto& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    if (!hasIpv4)
        GTEST_SKIP() << "this computer's name has no IPv4 address here";
    CFindServersDlg find(nullptr, PortManagerClient::kEngineService, false, {});
    QLineEdit* address = find.findChild<QLineEdit*>("address");
    // Read right after construction: the name look-up runs in the background and fills the field
    // later.
    EXPECT_TRUE(address->text().isEmpty()) << "the look-up does not hold up the opening";
    ASSERT_TRUE(gwtest::waitFor([&] { return !address->text().isEmpty(); }));
    EXPECT_TRUE(QRegularExpression(R"(^[ \d]{3}\.[ \d]{3}\.[ \d]{3}\.[ \d]{3}$)")
                    .match(address->text())
                    .hasMatch())
        << address->text().toStdString();
}

TEST_F(LoopbackSubnet, ByNameTheAddressFoundIsShownPaddedAndScanned)
{
    CFindServersDlg find(nullptr, PortManagerClient::kEngineService, false, settings());
    // Spaces around the name are dropped before the look-up; the resolved address is shown padded
    // and its subnet is scanned.
    find.findChild<QLineEdit*>("name")->setText(" localhost ");
    find.start();
    EXPECT_EQ(find.findChild<QLineEdit*>("address")->text(), "127.  0.  0.  1");
    EXPECT_EQ(find.results().size(), 2);
}

TEST_F(LoopbackSubnet, AlertLogServersAllowOneChoice)
{
    CFindServersDlg find(nullptr, PortManagerClient::kAlertLogService, true, settings());
    EXPECT_EQ(find.windowTitle(), "Find Network Alert Log Servers");
    EXPECT_EQ(find.findChild<QPushButton*>("ok")->text(), "Select");
    scanLoopback(find);
    // The alert log service is offered by .9, .77 and .200.
    ASSERT_EQ(find.results().size(), 3);
    find.list()->item(0)->setSelected(true);
    find.list()->item(2)->setSelected(true);
    // One choice only: selecting item 2 drops the selection of item 0.
    EXPECT_EQ(find.list()->selectedItems().size(), 1);
    EXPECT_TRUE(find.list()->item(2)->isSelected());
    find.accept();
    EXPECT_EQ(find.result(), QDialog::Accepted);
    EXPECT_EQ(chosenOf(find.results()), QList<int>{2});
}

TEST_F(LoopbackSubnet, CancelWhileTheSilentHostIsAskedClosesAtOnceWithNothing)
{
    // The silent manager would keep the scan for a minute: only the cancel ends it.
    CFindServersDlg find(nullptr, PortManagerClient::kEngineService, false, settings(600));
    QProgressBar* progress = find.findChild<QProgressBar*>("progress");
    QTimer operatorWatch;
    QObject::connect(&operatorWatch, &QTimer::timeout, [&] {
        // Progress reaches 119 once the hosts before .120 are done, so the cancel lands while the
        // silent manager is being asked.
        if (progress->value() >= 119)
            find.findChild<QPushButton*>("cancel")->click();
    });
    operatorWatch.start(20);
    scanLoopback(find);
    // start returns only after the scan has ended, so the outcome can be checked at once; a
    // cancelled dialog keeps no partial results.
    EXPECT_EQ(find.result(), QDialog::Rejected);
    EXPECT_FALSE(find.scanning());
    EXPECT_TRUE(find.results().isEmpty());
    EXPECT_EQ(find.list()->count(), 0);
}

} // namespace
