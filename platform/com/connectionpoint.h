#pragma once

#include "platform/com/dispatch.h"

#include <vector>

namespace com {

// An outgoing interface of an object: sinks advise to receive its events.
class IConnectionPoint : public IUnknown {
public:
    static const Guid iid;
    virtual HRESULT GetConnectionInterface(Guid& iid) = 0;
    // The sink must answer for IDispatch; cookie identifies the connection.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t& cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    static const Guid iid;
    virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// A connection point owned by an object: it shares the owner's reference count and
// calls every advised sink's Invoke with the event's dispatch identifier.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown& owner, const Guid& eventIid);

    HRESULT QueryInterface(const Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return m_owner.AddRef(); }
    std::uint32_t Release() override { return m_owner.Release(); }
    HRESULT GetConnectionInterface(Guid& iid) override;
    HRESULT Advise(IUnknown* sink, std::uint32_t& cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;

    // Sinks that unadvise or advise during an event keep receiving it or start with
    // the next one; the list is copied before the calls.
    void Fire(DispId event, std::span<const Variant> args);

private:
    struct Sink {
        std::uint32_t cookie;
        ComPtr<IDispatch> dispatch;
    };
    IUnknown& m_owner;
    Guid m_eventIid;
    std::vector<Sink> m_sinks;
    std::uint32_t m_nextCookie = 1;
};

} // namespace com
