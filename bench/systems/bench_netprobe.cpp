// A sweep of an empty /24 through the subnet search, against 254 plain non-blocking
// connects and closes to the same addresses: (a) on loopback, where every host answers
// the connect with a reset, and (b) where namespaces can be made, on a veth LAN where
// nobody answers at all. (c) A loopback /24 with five port managers that accept and
// never answer, against one such manager: asked together, five cost what one does.
#include "bench/support/ratioreporter.h"
#include "systems/netprobe.h"
#include "tests/support/namespacelan.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr quint32 kSubnet = 0x7F000100;    // 127.0.1.0/24, where nothing listens
constexpr quint32 kLanSubnet = 0x0AD52A00; // 10.213.42.0/24 of the namespace LAN

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when the server goes
}

NamespaceLan* g_lan = nullptr;

void plainConnects(benchmark::State& state, quint32 subnet)
{
    const quint16 port = closedPort();
    for (auto _ : state) {
        std::vector<int> sockets;
        for (quint32 host = 1; host <= 254; ++host) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(subnet | host);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            sockets.push_back(fd);
        }
        for (const int fd : sockets)
            ::close(fd);
    }
}

void scan(benchmark::State& state, const QString& address)
{
    CNetProbe::Settings settings;
    settings.managerPort = closedPort();
    CNetProbe probe(settings);
    QList<FoundServer> found;
    for (auto _ : state)
        probe.Scan(address, "255.255.255.0", 0, found);
}

// Port managers on 127.0.0.10 and up that accept and never say a word; the scan waits
// its whole reply time for each.
void stallingManagers(benchmark::State& state, int count)
{
    std::vector<std::unique_ptr<QTcpServer>> managers;
    quint16 port = 0;
    for (quint32 host = 10; host < 10 + quint32(count); ++host) {
        managers.push_back(std::make_unique<QTcpServer>());
        if (!managers.back()->listen(QHostAddress(0x7F000000u | host), port)) {
            state.SkipWithError("cannot listen on 127.0.0.x");
            return;
        }
        port = managers.back()->serverPort();
    }
    CNetProbe::Settings settings;
    settings.managerPort = port;
    CNetProbe probe(settings);
    QList<FoundServer> found;
    for (auto _ : state)
        probe.Scan(QStringLiteral("127.0.0.1"), "255.255.255.0", 0, found);
}

void BM_ScanOneStallingManager(benchmark::State& state)
{
    stallingManagers(state, 1);
}
BENCHMARK(BM_ScanOneStallingManager)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ScanFiveStallingManagers(benchmark::State& state)
{
    stallingManagers(state, 5);
}
BENCHMARK(BM_ScanFiveStallingManagers)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PlainConnects(benchmark::State& state)
{
    plainConnects(state, kSubnet);
}
BENCHMARK(BM_PlainConnects)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ScanEmptySubnet(benchmark::State& state)
{
    scan(state, QStringLiteral("127.0.1.1"));
}
BENCHMARK(BM_ScanEmptySubnet)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Inside the LAN's namespace for the length of one benchmark.
template <typename Body> void onTheLan(benchmark::State& state, Body body)
{
    if (!g_lan || !g_lan->enter()) {
        state.SkipWithError("no namespace LAN on this machine");
        return;
    }
    body();
    g_lan->leave();
}

void BM_PlainConnectsSilentLan(benchmark::State& state)
{
    onTheLan(state, [&] { plainConnects(state, kLanSubnet); });
}
BENCHMARK(BM_PlainConnectsSilentLan)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ScanSilentLan(benchmark::State& state)
{
    onTheLan(state, [&] { scan(state, QStringLiteral("10.213.42.1")); });
}
BENCHMARK(BM_ScanSilentLan)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printRatio(const RatioReporter& reporter, const char* what, const std::string& scanName,
                const std::string& baseName, const char* aim,
                const std::string& suffix = "/min_time:1.000")
{
    const auto base = reporter.wall.find(baseName + suffix);
    const auto scan = reporter.wall.find(scanName + suffix);
    if (base != reporter.wall.end() && scan != reporter.wall.end())
        std::printf("%s: scan %.4f s, baseline %.4f s, ratio %.2f (aim: %s)\n", what, scan->second,
                    base->second, scan->second / base->second, aim);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // One host with nothing listening on .254; nobody behind the other addresses.
    NamespaceLan lan(42);
    if (lan.ok() && !lan.addHost(254).isEmpty())
        g_lan = &lan;
    else
        std::printf("namespace LAN: %s\n", qPrintable(lan.why()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "(a) empty loopback /24", "BM_ScanEmptySubnet", "BM_PlainConnects",
               "within 3");
    printRatio(reporter, "(b) silent veth /24", "BM_ScanSilentLan", "BM_PlainConnectsSilentLan",
               "scan under 1 s");
    printRatio(reporter, "(c) five stalling port managers", "BM_ScanFiveStallingManagers",
               "BM_ScanOneStallingManager", "within 1.5; one after another: 5", "/iterations:1");
    benchmark::Shutdown();
    return 0;
}
