#pragma once

#include "platform/com/classfactory.h"

#include <atomic>

// Makes gauge controls; aggregation is refused.
class CGaugeFactory final : public com::IClassFactory {
public:
    CGaugeFactory();
    com::HRESULT QueryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    com::HRESULT CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** out) override;
    com::HRESULT LockServer(bool lock) override;

private:
    ~CGaugeFactory();
    std::atomic<std::uint32_t> m_refs{1};
};
