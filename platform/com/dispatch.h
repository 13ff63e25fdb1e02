#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <span>
#include <string>
#include <string_view>

namespace com {

using DispId = std::int32_t;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// The error-info record a member raises: its code and description.
struct ExcepInfo {
    HRESULT code = S_OK;
    std::string description;
};

// Late-bound calls by dispatch identifier. Arguments come in declaration order; a
// property put passes the new value last (after any index). A member that raises an
// error returns DISP_E_EXCEPTION and fills the error-info record.
class IDispatch : public IUnknown {
public:
    static const Guid iid;
    virtual HRESULT GetIDsOfNames(std::string_view name, DispId& id) = 0;
    virtual HRESULT Invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                           Variant* result, ExcepInfo* error) = 0;

protected:
    ~IDispatch() = default;
};

} // namespace com
