// Dispatching engine value messages (201) into the UPS data model for a table of 100
// variables, against cutting the same traffic alone, in the same run.

#include "bench/support/enginetraffic.h"
#include "bench/support/ratioreporter.h"
#include "enginelink/messagedispatcher.h"
#include "enginelink/upsdatamodel.h"
#include "wire/receivebuffer.h"

#include <QString>

#include <cstdio>
#include <random>
#include <string>

namespace {

// 16 MiB of value messages, built once.
constexpr size_t kTrafficSize = size_t(16) << 20;
// The traffic is fed in pieces of this size, so messages are split across appends and the buffer
// has to carry each partial message over to the next cut.
constexpr size_t kReceiveSize = 4095;
constexpr int kVariables = 100;

// Value updates of one to eight changed variables each, as an engine sends them while
// the UPS runs.
const EngineTraffic& traffic()
{
    // The traffic is static, so it is built only once; main's first call builds it before any
    // benchmark is timed.
    static const EngineTraffic t =
        makeEngineTraffic(kTrafficSize, [](std::string& text, std::mt19937& rng) {
            appendValueUpdate(text, rng, kVariables);
        });
    return t;
}

// A smart UPS's table: reals, integers and choices in turn.
QString definitions()
{
    QString text;
    for (int v = 0; v < kVariables; ++v) {
        if (v)
            text += QLatin1Char(',');
        // For v = 0..5 this gives kinds 0, 1, 2, 1, 0, 2. Kind 2 gets the choice list, and the
        // others get the unit V.
        const int kind = v % 3 == 2 ? 2 : v % 2;
        text += QStringLiteral("%1,Variable %1,Category,%2,1,1,%3,0,0")
                    .arg(v)
                    .arg(kind)
                    .arg(kind == 2 ? QStringLiteral("Off|On|Test|Fault") : QStringLiteral("V"));
    }
    return text;
}

template <typename Handler> size_t cutAll(wire::ReceiveBuffer& buffer, Handler&& handler)
{
    const std::string& bytes = traffic().bytes;
    size_t handled = 0;
    // Each call makes one pass over the whole traffic, and handled counts the messages cut in that
    // pass.
    for (size_t at = 0; at < bytes.size(); at += kReceiveSize) {
        buffer.append(bytes.data() + at, std::min(kReceiveSize, bytes.size() - at));
        buffer.cut([&](int code, std::string_view rest) {
            ++handled;
            return handler(code, rest);
        });
    }
    return handled;
}

void BM_CutAlone(benchmark::State& state)
{
    wire::ReceiveBuffer buffer;
    size_t handled = 0;
    long long sum = 0;
    for (auto _ : state) {
        handled = cutAll(buffer, [&](int code, std::string_view rest) {
            // Adding code and size into sum keeps the handler's work from being dropped as unused.
            sum += code + int(rest.size());
            return wire::Flow::Continue;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(handled));
}

// What the console does with each message: the dispatcher finds the handler, the data
// model parses and formats the values.
void BM_CutAndDispatch(benchmark::State& state)
{
    UpsDataModel model;
    model.applyDefinitions(definitions().toStdString(), 2);
    MessageDispatcher dispatcher;
    long long changes = 0;
    dispatcher.setHandler(201, [&](std::string_view rest) {
        // Counts the variables that each value message changed.
        changes += model.applyValues(rest).variables.size();
        return MessageDispatcher::Continue;
    });
    wire::ReceiveBuffer buffer;
    size_t handled = 0;
    for (auto _ : state) {
        handled = cutAll(buffer, [&](int code, std::string_view rest) {
            dispatcher.dispatch(code, rest);
            return wire::Flow::Continue;
        });
        benchmark::DoNotOptimize(changes);
    }
    // handled comes from the last pass alone, so it must equal the traffic's message count. The
    // model must also still hold all 100 variables.
    if (handled != traffic().messages || model.variableCount() != kVariables)
        state.SkipWithError("messages lost");
    // Items are messages, so the reported rate is messages per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(handled));
}

BENCHMARK(BM_CutAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CutAndDispatch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("traffic: %zu bytes, %zu value messages for %d variables\n", traffic().bytes.size(),
                traffic().messages, kVariables);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double messages = double(traffic().messages);
    // MinTime adds /min_time:1.000 to the names that the reporter is keyed by.
    const auto cut = reporter.cpu.find("BM_CutAlone/min_time:1.000");
    const auto dispatch = reporter.cpu.find("BM_CutAndDispatch/min_time:1.000");
    if (cut != reporter.cpu.end() && dispatch != reporter.cpu.end()) {
        // The rate is messages divided by CPU seconds per pass: 500000 messages in 0.25 s gives
        // 2.00 million/s. A ratio above 1 is the cost of dispatch on top of cutting.
        std::printf("cpu time: cut and dispatch %.2f million messages/s, cut alone %.2f million "
                    "messages/s, ratio dispatch/cut %.2f\n",
                    messages / dispatch->second / 1e6, messages / cut->second / 1e6,
                    dispatch->second / cut->second);
    }
    benchmark::Shutdown();
    return 0;
}
