/*
 * Implements the reference-counted class factory. Each factory counts as one live object in
 * ModuleUsage from construction to destruction. Its count starts at one, the creator's reference,
 * and the last Release deletes it. Instances come only from the stored creator.
 */
#include "platform/com/singleclassfactory.h"

#include "platform/com/moduleusage.h"

namespace com {

SingleClassFactory::SingleClassFactory(ObjectCreator create) : m_create(create)
{
    ModuleUsage::objectCreated();
}

SingleClassFactory::~SingleClassFactory()
{
    ModuleUsage::objectDestroyed();
}

HRESULT SingleClassFactory::QueryInterface(const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid != IUnknown::iid && iid != IClassFactory::iid) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    // The interface handed out carries its own reference, which the caller must Release.
    AddRef();
    return S_OK;
}

std::uint32_t SingleClassFactory::AddRef()
{
    return ++m_refs;
}

std::uint32_t SingleClassFactory::Release()
{
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SingleClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out)
{
    // out is cleared right after this check, so every later failure, aggregation included, leaves
    // a null pointer.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_create(iid, out);
}

HRESULT SingleClassFactory::LockServer(bool lock)
{
    ModuleUsage::lock(lock);
    return S_OK;
}

} // namespace com
