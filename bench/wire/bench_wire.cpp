// Cutting and decoding engine traffic against a plain memchr scan for "||" over the
// same 64 MiB, measured in the same run; prints messages per second and the ratio.

#include "bench/support/enginetraffic.h"
#include "bench/support/ratioreporter.h"
#include "wire/receivebuffer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

// Each iteration of both benchmarks walks all 64 MiB once, so every iteration meets the same
// messages.
constexpr size_t kTrafficSize = size_t(64) << 20;
// Chunks of 4095 bytes let messages straddle two appends; the check for lost messages shows
// whether the cutting keeps those tails.
constexpr size_t kReceiveSize = 4095;

// Mostly value updates (201 with one to eight changed variables), with status,
// keep-alive echoes, event changes and range answers mixed in.
const EngineTraffic& traffic()
{
    // Built once, on first use; main's printout calls it before any benchmark runs, so generation
    // is never timed.
    static const EngineTraffic t =
        makeEngineTraffic(kTrafficSize, [](std::string& text, std::mt19937& rng) {
            // Kinds 0 to 99 split as 85 value updates, 5 of "301", 5 of "190", 3 of "402" and 2 of
            // "203"; for example, kind 87 appends the "301" answer.
            const int kind = int(rng() % 100);
            const int variable = int(rng() % 40);
            if (kind < 85)
                appendValueUpdate(text, rng, 40);
            else if (kind < 90)
                text += "301,0,0,100,NA";
            else if (kind < 95)
                text += "190";
            else if (kind < 98)
                text += "402," + std::to_string(variable) + ",1,20261212,134501";
            else
                text += "203," + std::to_string(variable) + ",0,300,MIN,190,200,250,260,MAX";
        });
    return t;
}

// The baseline finds each "||" pair without decoding anything.
void BM_MemchrScan(benchmark::State& state)
{
    const std::string& bytes = traffic().bytes;
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            const void* bar = std::memchr(p, '|', size_t(end - p));
            if (!bar)
                break;
            const char* at = static_cast<const char*>(bar);
            // The bound check keeps a '|' in the last byte from reading past the end. A pair skips
            // both bars, so "a||b|c" counts one pair.
            if (at + 1 < end && at[1] == '|') {
                ++found;
                p = at + 2;
            } else {
                p = at + 1;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    // found is reset each iteration, so the last count times the iterations gives the total.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(found));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// What the engine link does: 4095 bytes per receive, each receive cut at once, every
// message decoded into code and rest and handed to a handler.
void BM_CutAndDecode(benchmark::State& state)
{
    const std::string& bytes = traffic().bytes;
    wire::ReceiveBuffer buffer;
    size_t handled = 0;
    long long codes = 0;
    for (auto _ : state) {
        handled = 0;
        codes = 0;
        for (size_t at = 0; at < bytes.size(); at += kReceiveSize) {
            buffer.append(bytes.data() + at, std::min(kReceiveSize, bytes.size() - at));
            // Returning Continue lets cut hand over every complete message the buffer holds.
            buffer.cut([&](int code, std::string_view rest) {
                ++handled;
                // Adding code and length makes the decode results count for DoNotOptimize.
                codes += code + int(rest.size());
                return wire::Flow::Continue;
            });
        }
        benchmark::DoNotOptimize(codes);
    }
    // The count from the last iteration must match the generator's count; otherwise the run is
    // reported as an error.
    if (handled != traffic().messages)
        state.SkipWithError("messages lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(handled));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// MinTime adds "/min_time:1.000" to the run names, which main looks up.
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CutAndDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("traffic: %zu bytes, %zu messages (%.1f bytes each)\n", traffic().bytes.size(),
                traffic().messages, double(traffic().bytes.size()) / double(traffic().messages));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double messages = double(traffic().messages);
    for (const auto& [clock, times] :
         {std::pair{"cpu", &reporter.cpu}, std::pair{"wall", &reporter.wall}}) {
        const auto scan = times->find("BM_MemchrScan/min_time:1.000");
        const auto cut = times->find("BM_CutAndDecode/min_time:1.000");
        // A benchmark that was filtered out or failed leaves no entry, and that clock's line is
        // skipped.
        if (scan == times->end() || cut == times->end())
            continue;
        // Rate is messages divided by seconds per iteration: for example, 10 million messages in 2
        // s gives 5.00 million/s.
        std::printf(
            "%s time: cut and decode %.2f million messages/s, memchr scan %.2f million "
            "messages/s, ratio cut/scan %.2f (target: at least 5 million/s, ratio at most 4)\n",
            clock, messages / cut->second / 1e6, messages / scan->second / 1e6,
            cut->second / scan->second);
    }
    benchmark::Shutdown();
    return 0;
}
