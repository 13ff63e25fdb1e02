// The console's settings dialogs against the real engine stand-in over loopback: what an
// operator sets in them is what the engine keeps across a restart, and what its e-mail,
// SNMP trap and paging actions use when the utility fails.
#include "settings/emailsetupdlg.h"
#include "settings/pagingsetupdlg.h"
#include "settings/recipientdlg.h"
#include "settings/snmpsetupdlg.h"
#include "shell/dialogcontrols.h"
#include "tests/support/enginedialogsession.h"
#include "tests/support/notificationsinks.h"
#include "tests/support/standinprocess.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

QLineEdit* edit(QWidget* dialog, int id)
{
    return controlById<QLineEdit>(dialog, id);
}

class SettingsLive : public ::testing::Test {
protected:
    // A console connected to the stand-in and logged in as its administrator.
    std::unique_ptr<gwtest::EngineDialogSession> console()
    {
        auto c = std::make_unique<gwtest::EngineDialogSession>();
        EXPECT_TRUE(c->connectTo(gwserver.port()));
        EXPECT_TRUE(c->logIn());
        return c;
    }
    // A dialog opened on the console once it shows the engine's answer.
    template <typename Dialog, typename... More>
    std::unique_ptr<Dialog> opened(gwtest::EngineDialogSession& c, More... more)
    {
        auto dialog = std::make_unique<Dialog>(c.dispatcher(), more...);
        EXPECT_TRUE(waitFor([&] { return !dialog->waiting(); }));
        return dialog;
    }

    QTemporaryDir dir;
    gwtest::StandInProcess gwserver{GWSERVER_PATH, dir.path()};
};

TEST_F(SettingsLive, WhatTheDialogsSetIsKeptAndUsedByTheActions)
{
    gwtest::NotificationSinks receivers(dir.path(), "gw-traps");
    const QString missing = receivers.start();
    ASSERT_TRUE(missing.isEmpty()) << qPrintable(missing);
    const QString pagingLog = dir.filePath("paging.log");
    // Utility Power Failure pages, traps and mails.
    ASSERT_TRUE(gwserver.start(
        {}, "[Actions]\nEvent0=0100001100\nSyslog=0\nPagingLog=" + pagingLog.toUtf8() + "\n"));
    const QString mailServer = QStringLiteral("127.0.0.1:%1").arg(receivers.smtpPort);
    {
        auto c = console();
        auto email = opened<CEmailSetupDlg>(*c);
        edit(email.get(), 1058)->setText(mailServer);
        edit(email.get(), 1063)->setText("ops@example.com");
        controlById<QPushButton>(email.get(), 1)->click();

        auto snmp = opened<CSnmpSetupDlg>(*c);
        edit(snmp.get(), 1199)->setText("127.0.0.1");
        edit(snmp.get(), 1200)->setText("gw-traps");
        edit(snmp.get(), 1209)->setText(QString::number(receivers.trapPort));
        controlById<QPushButton>(snmp.get(), 1)->click();

        // A recipient added while neither is chosen becomes recipient 1.
        auto paging = opened<CPagingSetupDlg>(*c, nullptr);
        paging->setRunEditor([](CRecipientDlg& editor) {
            ASSERT_TRUE(waitFor([&] { return !editor.waiting(); }));
            editor.add();
            editor.nameEdit()->setText("Duty Engineer");
            editor.pagerEdit()->setText("5551234567");
            editor.pinEdit()->setText("42");
            ASSERT_TRUE(editor.apply());
            ASSERT_TRUE(waitFor([&] { return editor.recipientBox()->count() == 1; }));
        });
        paging->editRecipients();
        EXPECT_EQ(paging->combo(1)->currentText(), "Duty Engineer");
        paging->accept();
        // The engine answers in order: once this is answered, every change is kept.
        auto check = opened<CPagingSetupDlg>(*c, nullptr);
        EXPECT_EQ(check->combo(1)->currentText(), "Duty Engineer");
    }
    gwserver.stop();
    ASSERT_TRUE(gwserver.start({"--scenario", "fail 1 600", "--speed", "5"}));

    auto c = console();
    auto email = opened<CEmailSetupDlg>(*c);
    EXPECT_EQ(edit(email.get(), 1058)->text(), mailServer);
    EXPECT_EQ(edit(email.get(), 1061)->text(), "Gridwarden UPS Monitor");
    auto snmp = opened<CSnmpSetupDlg>(*c);
    EXPECT_EQ(edit(snmp.get(), 1200)->text(), "gw-traps");

    EXPECT_TRUE(receivers.mailArrives("Utility Power Failure", "ops@example.com"));
    EXPECT_TRUE(receivers.trapArrives("Utility Power Failure"));
    EXPECT_TRUE(waitFor([&] {
        return gwtest::fileBytes(pagingLog).contains(" Duty Engineer pager=5551234567 pin=42 ");
    })) << gwtest::fileBytes(pagingLog).constData();
}

} // namespace
