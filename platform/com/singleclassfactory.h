#pragma once

#include "platform/com/classfactory.h"

#include <atomic>

namespace com {

// Makes an object of a module's class and hands out the interface asked for.
using ObjectCreator = HRESULT (*)(const Guid& iid, void** out);

// The class factory of a module with one class: objects come from its creator,
// aggregation is refused, and the factory keeps the module loaded while it lives.
class SingleClassFactory final : public IClassFactory {
public:
    explicit SingleClassFactory(ObjectCreator create);
    HRESULT QueryInterface(const Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
    HRESULT LockServer(bool lock) override;

private:
    ~SingleClassFactory();
    ObjectCreator m_create;
    std::atomic<std::uint32_t> m_refs{1};
};

} // namespace com
