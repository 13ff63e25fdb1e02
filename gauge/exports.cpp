// The module's four entry points.
#include "gauge/gaugefactory.h"
#include "gauge/gaugeids.h"
#include "platform/com/classregistry.h"
#include "platform/com/moduleusage.h"

#include <QFileInfo>

#include <dlfcn.h>

#define GW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QString thisModulePath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&thisModulePath), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}
} // namespace

GW_EXPORT com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** out)
{
    if (!clsid || !iid || !out)
        return com::E_POINTER;
    *out = nullptr;
    if (*clsid != gauge::kClsid)
        return com::CLASS_E_CLASSNOTAVAILABLE;
    const auto factory = com::ComPtr<CGaugeFactory>::adopt(new CGaugeFactory());
    return factory->QueryInterface(*iid, out);
}

GW_EXPORT com::HRESULT DllCanUnloadNow()
{
    return com::ModuleUsage::canUnload() ? com::S_OK : com::S_FALSE;
}

GW_EXPORT com::HRESULT DllRegisterServer()
{
    const QString path = thisModulePath();
    com::ClassRegistry registry(com::ClassRegistry::defaultPath());
    if (path.isEmpty() ||
        !registry.registerServer(gauge::kClsid, gauge::kProgId, path, gauge::kClassName))
        return com::SELFREG_E_CLASS;
    return com::S_OK;
}

GW_EXPORT com::HRESULT DllUnregisterServer()
{
    com::ClassRegistry registry(com::ClassRegistry::defaultPath());
    return registry.unregisterServer(gauge::kClsid) ? com::S_OK : com::SELFREG_E_CLASS;
}
