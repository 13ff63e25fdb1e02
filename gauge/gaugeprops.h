#pragma once

#include "platform/com/dispatch.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The gauge's persisted values, in stream order.
enum class GaugeProp : int {
#define GW_GAUGE_PROP(name, ...) name,
#include "gauge/gaugepropertylist.h"
#undef GW_GAUGE_PROP
    Count
};

inline constexpr int kGaugePropCount = int(GaugeProp::Count);

struct GaugePropDef {
    enum Kind : std::uint8_t { Bool, I16, I32, Colour, Double, Str, Picture };
    enum Rule : std::uint8_t { None, Clamp, ReplaceLo, ReplaceHi };

    GaugeProp prop;
    const char* name;     // persisted name
    const char* dispName; // dispatch name, nullptr when not in the dispatch interface
    Kind kind;
    double defaultValue;
    int sysColour; // default taken from this system colour; -1 for none
    com::DispId dispid;
    Rule rule;
    int lo;
    int hi;

    // The put rule applied to a number (clamps and replacements).
    double applyRule(double v) const;
};

std::span<const GaugePropDef> GaugePropDefs();
const GaugePropDef& PropDef(GaugeProp p);
const GaugePropDef* FindPropByDispId(com::DispId id);
// By persisted or dispatch name, without regard to case.
const GaugePropDef* FindPropByName(std::string_view name);

// One value per persisted property: numbers (booleans, integers, colours, doubles) and
// texts (strings, and a picture's saved bytes, empty for no picture).
class CGaugeProps {
public:
    CGaugeProps() { Reset(); }
    // The defaults; system colours are taken as they are now.
    void Reset();

    double Num(GaugeProp p) const { return m_num[std::size_t(p)]; }
    bool Bool(GaugeProp p) const { return Num(p) != 0; }
    short I16(GaugeProp p) const { return short(Num(p)); }
    std::int32_t I32(GaugeProp p) const { return std::int32_t(Num(p)); }
    std::uint32_t Colour(GaugeProp p) const { return std::uint32_t(Num(p)); }
    const std::string& Text(GaugeProp p) const { return m_text[std::size_t(p)]; }

    void SetNum(GaugeProp p, double v) { m_num[std::size_t(p)] = v; }
    void SetText(GaugeProp p, std::string v) { m_text[std::size_t(p)] = std::move(v); }

    friend bool operator==(const CGaugeProps&, const CGaugeProps&) = default;

private:
    std::array<double, kGaugePropCount> m_num{};
    std::array<std::string, kGaugePropCount> m_text{};
};
