#include "gauge/gaugefactory.h"

#include "gauge/gaugectrl.h"
#include "platform/com/moduleusage.h"

CGaugeFactory::CGaugeFactory()
{
    com::ModuleUsage::objectCreated();
}

CGaugeFactory::~CGaugeFactory()
{
    com::ModuleUsage::objectDestroyed();
}

com::HRESULT CGaugeFactory::QueryInterface(const com::Guid& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    if (iid != com::IUnknown::iid && iid != com::IClassFactory::iid) {
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    *out = static_cast<com::IClassFactory*>(this);
    AddRef();
    return com::S_OK;
}

std::uint32_t CGaugeFactory::AddRef()
{
    return ++m_refs;
}

std::uint32_t CGaugeFactory::Release()
{
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

com::HRESULT CGaugeFactory::CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    *out = nullptr;
    if (outer)
        return com::CLASS_E_NOAGGREGATION;
    const com::ComPtr<CGaugeCtrl> control = CGaugeCtrl::Create();
    return control->QueryInterface(iid, out);
}

com::HRESULT CGaugeFactory::LockServer(bool lock)
{
    com::ModuleUsage::lock(lock);
    return com::S_OK;
}
