// libFuzzer target of the gauge's stream loader: any input loads or fails with the format
// error, and a failure leaves the control at its defaults.
#include "gauge/gaugectrl.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_gaugestream";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static const auto control = CGaugeCtrl::Create();
    static const std::vector<std::uint8_t> defaults = [] {
        std::vector<std::uint8_t> out;
        control->Save(out);
        return out;
    }();
    const com::HRESULT hr = control->Load({data, size}, nullptr);
    if (hr != com::S_OK) {
        if (hr != com::CTL_E_INVALIDFILEFORMAT && hr != com::CTL_E_OUTOFMEMORY)
            std::abort();
        std::vector<std::uint8_t> now;
        control->Save(now);
        if (now != defaults)
            std::abort();
    }
    return 0;
}
