// A sweep of an empty loopback /24 (every host answers the connect with a reset) through
// the subnet search, against 254 plain non-blocking connects and closes to the same
// addresses.
#include "bench/support/ratioreporter.h"
#include "systems/netprobe.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

constexpr quint32 kSubnet = 0x7F000100; // 127.0.1.0/24, where nothing listens

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when the server goes
}

void BM_PlainConnects(benchmark::State& state)
{
    const quint16 port = closedPort();
    for (auto _ : state) {
        std::vector<int> sockets;
        for (quint32 host = 1; host <= 254; ++host) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(kSubnet | host);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            sockets.push_back(fd);
        }
        for (const int fd : sockets)
            ::close(fd);
    }
}
BENCHMARK(BM_PlainConnects)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ScanEmptySubnet(benchmark::State& state)
{
    CNetProbe::Settings settings;
    settings.managerPort = closedPort();
    CNetProbe probe(settings);
    QList<FoundServer> found;
    for (auto _ : state)
        probe.Scan("127.0.1.1", "255.255.255.0", 0, found);
}
BENCHMARK(BM_ScanEmptySubnet)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plain = reporter.wall.find("BM_PlainConnects/min_time:1.000");
    const auto scan = reporter.wall.find("BM_ScanEmptySubnet/min_time:1.000");
    if (plain != reporter.wall.end() && scan != reporter.wall.end()) {
        std::printf("empty loopback /24: scan %.4f s, plain connects %.4f s, ratio %.2f "
                    "(aim: within 3)\n",
                    scan->second, plain->second, scan->second / plain->second);
    }
    benchmark::Shutdown();
    return 0;
}
