/*
 * Wraps one freshly created gauge in helpers that look up a member's dispatch identifier by name
 * and invoke it as a property put, a property get or a method call, as a client would. Lookups and
 * gets report a test failure when they do not succeed, and save captures the control's persisted
 * stream.
 */
#pragma once

#include "gauge/gaugectrl.h"

#include <gtest/gtest.h>

// Drives a gauge through its dispatch interface, as a client does.
struct GaugeClient {
    com::ComPtr<CGaugeCtrl> control = CGaugeCtrl::Create();

    // An unknown name records a failure and yields identifier 0, which the caller's Invoke then
    // receives.
    com::DispId id(const std::string& name)
    {
        com::DispId id = 0;
        EXPECT_EQ(control->GetIDsOfNames(name, id), com::S_OK) << name;
        return id;
    }
    com::HRESULT put(const std::string& name, const com::Variant& v, com::ExcepInfo* e = nullptr)
    {
        return control->Invoke(id(name), com::InvokeKind::PropertyPut, {&v, 1}, nullptr, e);
    }
    com::Variant get(const std::string& name)
    {
        com::Variant v;
        EXPECT_EQ(control->Invoke(id(name), com::InvokeKind::PropertyGet, {}, &v, nullptr),
                  com::S_OK)
            << name;
        return v;
    }
    double num(const std::string& name)
    {
        double d = 0;
        EXPECT_EQ(get(name).toR8(d), com::S_OK) << name;
        return d;
    }
    com::HRESULT call(com::DispId id, std::vector<com::Variant> args, com::Variant* result,
                      com::ExcepInfo* e, com::InvokeKind kind = com::InvokeKind::Method)
    {
        return control->Invoke(id, kind, args, result, e);
    }
    std::vector<std::uint8_t> save()
    {
        std::vector<std::uint8_t> out;
        control->Save(out);
        return out;
    }
};

// A stream of a fresh control, to compare a control with its defaults.
inline std::vector<std::uint8_t> DefaultStream()
{
    // The temporary client creates its own control, so the stream holds only the defaults.
    return GaugeClient().save();
}
