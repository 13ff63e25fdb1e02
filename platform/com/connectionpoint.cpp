/*
 * Implements a connection point that keeps advised sinks as IDispatch pointers keyed by cookies.
 * Advise accepts a sink that answers for the event interface or for IDispatch. Fire calls Invoke
 * as a method on each sink, with no result or error record.
 */
#include "platform/com/connectionpoint.h"

#include <algorithm>

namespace com {

ConnectionPoint::ConnectionPoint(IUnknown& owner, const Guid& eventIid)
    : m_owner(owner), m_eventIid(eventIid)
{}

HRESULT ConnectionPoint::QueryInterface(const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    // Reference counting goes to the owner, so handing out this interface keeps the owner alive.
    if (iid == IUnknown::iid || iid == IConnectionPoint::iid) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(Guid& iid)
{
    iid = m_eventIid;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t& cookie)
{
    cookie = 0;
    if (!sink)
        return E_POINTER;
    ComPtr<IDispatch> dispatch;
    // The event interface is tried first, then plain IDispatch. Either answer lands in the same
    // pointer and is used as IDispatch.
    if (failed(sink->QueryInterface(m_eventIid, dispatch.put())) &&
        failed(sink->QueryInterface(IDispatch::iid, dispatch.put())))
        return CONNECT_E_CANNOTCONNECT;
    // Cookies start at 1 and increase, so the 0 left by a failed Advise names no connection unless
    // the counter wraps.
    cookie = m_nextCookie++;
    m_sinks.push_back({cookie, std::move(dispatch)});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie)
{
    const auto it = std::find_if(m_sinks.begin(), m_sinks.end(),
                                 [cookie](const Sink& s) { return s.cookie == cookie; });
    if (it == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    m_sinks.erase(it);
    return S_OK;
}

void ConnectionPoint::Fire(DispId event, std::span<const Variant> args)
{
    // The copy holds its own references, so a sink that unadvises during the call stays alive
    // until the loop ends. Invoke results are ignored.
    const std::vector<Sink> sinks = m_sinks;
    for (const Sink& s : sinks)
        s.dispatch->Invoke(event, InvokeKind::Method, args, nullptr, nullptr);
}

} // namespace com
