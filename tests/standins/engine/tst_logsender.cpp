// The engine stand-in's transfers of log files to consoles: the file arrives whole, a
// console has at most four at once, and a console that goes takes its transfers along.
#include "standins/engine/logsender.h"
#include "tests/support/waitfor.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using gwserver::CLogSender;
using gwtest::waitFor;

namespace {

class LogSenderTest : public ::testing::Test {
protected:
    LogSenderTest()
    {
        server.listen(QHostAddress::LocalHost);
        QFile file(path());
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < 200000; ++i) // about 5 MiB: more than the sockets hold
            file.write("2026,03,12,10:00:00,230.1,50.0,0,229.9,50.0,35,4.6,100\n");
    }
    QString path() const { return dir.filePath("20260312.log"); }
    QTemporaryDir dir;
    QTcpServer server;
};

TEST_F(LogSenderTest, FileArrivesWholeAndTheConnectionCloses)
{
    CLogSender sender;
    int owner = 0;
    ASSERT_EQ(sender.start(&owner, QHostAddress::LocalHost, server.serverPort(), path()), "");
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray received;
    QObject::connect(peer, &QTcpSocket::readyRead, [&] { received += peer->readAll(); });
    ASSERT_TRUE(waitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    received += peer->readAll();
    QFile file(path());
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(received, file.readAll());
    EXPECT_TRUE(waitFor([&] { return sender.running(&owner) == 0; }));
}

TEST_F(LogSenderTest, FourAtATimePerConsole)
{
    CLogSender sender;
    int console = 0, other = 0;
    // The console takes nothing it is sent, so the transfers stay open.
    for (int i = 0; i < CLogSender::kMaxPerConsole; ++i)
        EXPECT_EQ(sender.start(&console, QHostAddress::LocalHost, server.serverPort(), path()), "");
    EXPECT_EQ(sender.start(&console, QHostAddress::LocalHost, server.serverPort(), path()),
              "Too many transfers");
    EXPECT_EQ(sender.start(&other, QHostAddress::LocalHost, server.serverPort(), path()), "");
    EXPECT_EQ(sender.start(&console, QHostAddress::LocalHost, server.serverPort(),
                           dir.filePath("missing.log")),
              "Too many transfers");
    sender.cancelAll(&console);
    EXPECT_EQ(sender.running(&console), 0);
    EXPECT_EQ(sender.running(&other), 1) << "another console's transfer goes on";
    EXPECT_EQ(sender.start(&console, QHostAddress::LocalHost, server.serverPort(),
                           dir.filePath("missing.log")),
              "File not found");
}

} // namespace
