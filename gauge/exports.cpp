// The module's four entry points.
#include "gauge/gaugectrl.h"
#include "gauge/gaugeids.h"
#include "platform/com/moduleserver.h"

// Unmangled names with default visibility, so these four stay reachable by name even when other
// symbols are hidden.
#define GW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Each request makes a new control, and QueryInterface's result is what the caller gets.
com::HRESULT createGauge(const com::Guid& iid, void** out)
{
    return CGaugeCtrl::Create()->QueryInterface(iid, out);
}
} // namespace

GW_EXPORT com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** out)
{
    // Only gauge::kClsid maps to createGauge; CLASS_E_CLASSNOTAVAILABLE is the code given for any
    // other class.
    return com::getClassObject(clsid, iid, out, gauge::kClsid, createGauge,
                               com::CLASS_E_CLASSNOTAVAILABLE);
}

GW_EXPORT com::HRESULT DllCanUnloadNow()
{
    return com::canUnloadNow();
}

GW_EXPORT com::HRESULT DllRegisterServer()
{
    return com::registerThisModule(gauge::kClsid, gauge::kProgId, gauge::kClassName);
}

GW_EXPORT com::HRESULT DllUnregisterServer()
{
    return com::unregisterThisModule(gauge::kClsid);
}
