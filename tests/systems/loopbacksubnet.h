#pragma once

#include "systems/netprobe.h"
#include "tests/enginelink/portdeskprocess.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Port managers on 127.0.0.x, all on one free port: two that know the engine, and one
// of every kind that must be left out.
class LoopbackSubnet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        s_port = probe.serverPort();
        probe.close();
        const struct {
            const char* address;
            QStringList keys;
            QByteArray services;
        } hosts[] = {
            {"127.0.0.5", {}, "0=4005\n"},
            {"127.0.0.9", {}, "0=4009\n5=5009\n"},
            {"127.0.0.33", {"Registration=Refuse"}, "0=4033\n"},
            {"127.0.0.77", {}, "5=5077\n"},
            {"127.0.0.120", {"Registration=Silent"}, "0=4120\n"},
            {"127.0.0.200", {"AnswerService=5"}, "0=4200\n5=5200\n"},
        };
        for (const auto& host : hosts) {
            s_managers.push_back(
                std::make_unique<PortDeskProcess>(host.address, s_port, host.keys, host.services));
            ASSERT_TRUE(s_managers.back()->start()) << host.address;
        }
    }
    static void TearDownTestSuite() { s_managers.clear(); }

    static CNetProbe::Settings settings(int replyRounds = 2)
    {
        // Every loopback host accepts or refuses at once, so long waits cost nothing but
        // keep a manager that a loaded machine lets answer late from being missed.
        CNetProbe::Settings s;
        s.managerPort = s_port;
        s.connectWaitMs = 5000;
        s.nameLookupMs = 300;
        s.reply = {replyRounds, 500};
        return s;
    }
    static QStringList addressesOf(const QList<FoundServer>& found)
    {
        QStringList out;
        for (const FoundServer& server : found)
            out << QStringLiteral("%1:%2").arg(server.address).arg(server.port);
        return out;
    }

    static inline quint16 s_port = 0;
    static inline std::vector<std::unique_ptr<PortDeskProcess>> s_managers;
};
