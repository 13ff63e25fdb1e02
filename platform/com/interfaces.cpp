// The identifiers of the component model's own interfaces.
#include "platform/com/classfactory.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/control.h"
#include "platform/com/persist.h"

namespace com {

namespace {
// Every interface identifier shares all fields except data1, which is 0x47570000 plus n; for
// example, ours(3) gives 0x47570003. Each n must stay distinct so that QueryInterface comparisons
// tell the interfaces apart.
constexpr Guid ours(std::uint32_t n)
{
    return Guid{0x47570000u + n, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0xDE}};
}
} // namespace

const Guid IUnknown::iid = ours(1);
const Guid IClassFactory::iid = ours(2);
const Guid IDispatch::iid = ours(3);
const Guid IConnectionPoint::iid = ours(4);
const Guid IConnectionPointContainer::iid = ours(5);
const Guid IPersistStream::iid = ours(6);
const Guid IPersistPropertyBag::iid = ours(7);
const Guid IControl::iid = ours(8);

} // namespace com
