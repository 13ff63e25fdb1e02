#pragma once

#include "gauge/gaugectrl.h"
#include "gauge/gaugeids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Records the events it receives, with their arguments; a test's handler may act on each
// one after it is recorded, as a client's event handler would.
class RecordingSink : public com::IDispatch {
public:
    std::vector<std::pair<com::DispId, std::vector<com::Variant>>> events;
    std::function<void(com::DispId)> handler;

    // The identifiers of the recorded events, leaving out the stock mouse events.
    std::vector<com::DispId> ids() const
    {
        std::vector<com::DispId> out;
        for (const auto& e : events)
            if (e.first > 0)
                out.push_back(e.first);
        return out;
    }
    int count(com::DispId id) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [id](const auto& e) { return e.first == id; }));
    }
    std::vector<com::DispId> take()
    {
        auto out = ids();
        events.clear();
        return out;
    }

    com::HRESULT QueryInterface(const com::Guid& iid, void** out) override
    {
        if (iid != com::IUnknown::iid && iid != com::IDispatch::iid) {
            *out = nullptr;
            return com::E_NOINTERFACE;
        }
        *out = static_cast<com::IDispatch*>(this);
        return com::S_OK;
    }
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    com::HRESULT GetIDsOfNames(std::string_view, com::DispId&) override
    {
        return com::DISP_E_UNKNOWNNAME;
    }
    com::HRESULT Invoke(com::DispId id, com::InvokeKind, std::span<const com::Variant> args,
                        com::Variant*, com::ExcepInfo*) override
    {
        events.emplace_back(id, std::vector<com::Variant>(args.begin(), args.end()));
        if (handler)
            handler(id);
        return com::S_OK;
    }
};

// A recording sink advised on a gauge's connection point for its lifetime.
class EventSink final : public RecordingSink {
public:
    explicit EventSink(CGaugeCtrl& control)
    {
        com::IConnectionPoint* raw = nullptr;
        EXPECT_EQ(control.FindConnectionPoint(gauge::kEventsIid, &raw), com::S_OK);
        m_point = com::ComPtr<com::IConnectionPoint>::adopt(raw);
        EXPECT_EQ(m_point->Advise(this, m_cookie), com::S_OK);
    }
    ~EventSink() { m_point->Unadvise(m_cookie); }
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

private:
    com::ComPtr<com::IConnectionPoint> m_point;
    std::uint32_t m_cookie = 0;
};
