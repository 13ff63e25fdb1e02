/*
 * Builds the single table of persisted gauge properties from the macro list and looks its entries
 * up by position, dispatch id or name. makeDefs turns each GW_GAUGE_PROP row into a GaugePropDef.
 * defs() builds that array once, on first use. The dispatch-id and name maps are built lazily from
 * the same static array, so every pointer they return stays valid for the program's life.
 * CGaugeProps::Reset walks the table to give each slot its default, reading any system colour at
 * the moment of the call.
 */
#include "gauge/gaugeprops.h"

#include "platform/gdi/syscolors.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

using gdi::SysActiveBorder, gdi::SysActiveCaption, gdi::SysBtnHighlight, gdi::SysBtnShadow,
    gdi::SysInactiveBorder, gdi::SysMenuText, gdi::SysWindowText;

// A default: a number, or SYS(i) for a system colour taken when the control is reset.
struct Default {
    // Used as the default only while sys is -1.
    double value = 0;
    int sys = -1;
    // Not explicit, so a plain number in the list converts to a Default, and Default(def) in the
    // table macro accepts both a number and SYS(i).
    Default(double v) : value(v) {}
    Default(double v, int s) : value(v), sys(s) {}
};
// SYS(i) leaves value at 0; Reset ignores value whenever sys is 0 or more.
#define SYS(i) Default(0, i)

std::array<GaugePropDef, kGaugePropCount> makeDefs()
{
    // dispName starts as the persisted name only for rows with a nonzero dispid, so properties
    // outside the dispatch interface get nullptr.
    std::array<GaugePropDef, kGaugePropCount> defs = {{
#define GW_GAUGE_PROP(name, kind, def, dispid, rule, lo, hi)                                       \
    {GaugeProp::name,                                                                              \
     #name,                                                                                        \
     dispid ? #name : nullptr,                                                                     \
     GaugePropDef::kind,                                                                           \
     Default(def).value,                                                                           \
     Default(def).sys,                                                                             \
     dispid,                                                                                       \
     GaugePropDef::rule,                                                                           \
     lo,                                                                                           \
     hi},
#include "gauge/gaugepropertylist.h"
#undef GW_GAUGE_PROP
    }};
    // The one value persisted under another name than its dispatch name.
    defs[std::size_t(GaugeProp::m_sLinkTipText)].dispName = "LinkTipText";
    return defs;
}
#undef SYS

const std::array<GaugePropDef, kGaugePropCount>& defs()
{
    // A function-local static, so the table is built once even when several lookups race on first
    // use.
    static const auto d = makeDefs();
    return d;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    // Each char goes through unsigned char first, because std::tolower on a negative char value is
    // undefined.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

double GaugePropDef::applyRule(double v) const
{
    // With lo 0 and hi 100, an input of 150 gives 100 under Clamp, 0 under ReplaceLo and 100 under
    // ReplaceHi, while 50 passes unchanged under every rule.
    switch (rule) {
    case None:
        return v;
    case Clamp:
        return std::clamp(v, double(lo), double(hi));
    case ReplaceLo:
    case ReplaceHi:
        if (v < lo || v > hi)
            return rule == ReplaceLo ? lo : hi;
        return v;
    }
    // Reached only for a rule value outside the enumerators; the number then passes unchanged.
    return v;
}

std::span<const GaugePropDef> GaugePropDefs()
{
    return defs();
}

const GaugePropDef& PropDef(GaugeProp p)
{
    return defs()[std::size_t(p)];
}

const GaugePropDef* FindPropByDispId(com::DispId id)
{
    static const std::map<com::DispId, const GaugePropDef*> byId = [] {
        std::map<com::DispId, const GaugePropDef*> m;
        // Rows whose dispid is 0 are left out of the map. If two rows shared an id, the later one
        // in table order would win.
        for (const GaugePropDef& d : defs())
            if (d.dispid)
                m[d.dispid] = &d;
        return m;
    }();
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

const GaugePropDef* FindPropByName(std::string_view name)
{
    static const std::map<std::string, const GaugePropDef*> byName = [] {
        std::map<std::string, const GaugePropDef*> m;
        for (const GaugePropDef& d : defs()) {
            // Persisted and dispatch names share one lowercased map, and the lookup lowercases
            // too, so "linktiptext" finds m_sLinkTipText. On a case-insensitive clash, the later
            // entry replaces the earlier.
            m[lower(d.name)] = &d;
            if (d.dispName)
                m[lower(d.dispName)] = &d;
        }
        return m;
    }();
    const auto it = byName.find(lower(name));
    return it == byName.end() ? nullptr : it->second;
}

void CGaugeProps::Reset()
{
    for (const GaugePropDef& d : defs()) {
        // The system colour is converted at each Reset, so a reset after the system colours change
        // picks up the new value. Clearing every text also leaves pictures absent.
        m_num[std::size_t(d.prop)] =
            d.sysColour >= 0 ? double(gdi::translateOleColor(gdi::oleSystemColor(d.sysColour)))
                             : d.defaultValue;
        m_text[std::size_t(d.prop)].clear();
    }
}
