#pragma once

#include "platform/com/dispatch.h"

#include <cstdint>
#include <vector>

namespace com {

// An object that saves its state as one stream of bytes. A Load that fails leaves the
// object as InitNew made it and fills the error record.
class IPersistStream : public IUnknown {
public:
    static const Guid iid;
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(std::span<const std::uint8_t> data, ExcepInfo* error) = 0;
    virtual HRESULT Save(std::vector<std::uint8_t>& out) = 0;

protected:
    ~IPersistStream() = default;
};

// Properties exchanged by name. Read answers E_INVALIDARG for a name it does not hold.
class IPropertyBag {
public:
    virtual HRESULT Read(std::string_view name, Variant& out) = 0;
    virtual HRESULT Write(std::string_view name, const Variant& value) = 0;

protected:
    ~IPropertyBag() = default;
};

class IPersistPropertyBag : public IUnknown {
public:
    static const Guid iid;
    virtual HRESULT Load(IPropertyBag& bag, ExcepInfo* error) = 0;
    virtual HRESULT Save(IPropertyBag& bag) = 0;

protected:
    ~IPersistPropertyBag() = default;
};

} // namespace com
