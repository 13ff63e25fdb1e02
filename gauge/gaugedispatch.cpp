// The gauge's dispatch interface: property puts with their rules and follow-ups, the
// stock members and the methods.
#include "gauge/gaugectrl.h"

#include "drawtool/scale.h"
#include "drawtool/toolsettings.h"
#include "gauge/gaugeids.h"
#include "gauge/gaugestream.h"
#include "gauge/gaugezones.h"
#include "platform/profile/profilefile.h"


#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace {

using P = GaugeProp;
using com::Variant;

// A dispatch name paired with its identifier; the same pair serves the case-insensitive name
// lookup and the fixed enumeration order used by GetNextPropertyName and SaveToTemplate.
struct Member {
    const char* name;
    com::DispId id;
};

// Dispatch members that are not persisted values.
constexpr Member kOtherMembers[] = {
    {"TemplateApplyZBHid", gauge::DispTemplateApplyZBHid},
    {"NumberOfDataValues", gauge::DispNumberOfDataValues},
    {"ResetMark", gauge::DispResetMark},
    {"DoPoke", gauge::DispDoPoke},
    {"DoRequest", gauge::DispDoRequest},
    {"TIR", gauge::DispTIR},
    {"LinkPoke", gauge::DispLinkPoke},
    {"LinkRequest", gauge::DispLinkRequest},
    {"SetMarkHighValue", gauge::DispSetMarkHighValue},
    {"GetMarkHighValue", gauge::DispGetMarkHighValue},
    {"SetMarkLowValue", gauge::DispSetMarkLowValue},
    {"GetMarkLowValue", gauge::DispGetMarkLowValue},
    {"ApplyTemplate", gauge::DispApplyTemplate},
    {"ApplyTemplateCondition", gauge::DispApplyTemplateCondition},
    {"GetNextPropertyName", gauge::DispGetNextPropertyName},
    {"GetNextPropertyValue", gauge::DispGetNextPropertyValue},
    {"SaveToTemplate", gauge::DispSaveToTemplate},
    {"QXSetProperty", gauge::DispQXSetProperty},
    {"InWhichZone", gauge::DispInWhichZone},
    {"DataValue", gauge::DispDataValue},
    {"BackColor", gauge::DispBackColor},
    {"BorderStyle", gauge::DispBorderStyle},
    {"Font", gauge::DispFont},
    {"Enabled", gauge::DispEnabled},
    {"Caption", gauge::DispCaption},
    {"AboutBox", gauge::DispAboutBox},
};

// Folds ASCII letters to lower case so every name lookup ignores case. Each char goes through
// unsigned char first because std::tolower is undefined for negative values other than EOF.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Built once, on the first call, as a function-local static. Properties without a dispatch name
// are left out. kOtherMembers is inserted after the properties, so if two names fold to the same
// key, the kOtherMembers identifier is the one kept.
const std::map<std::string, com::DispId>& memberIds()
{
    static const auto ids = [] {
        std::map<std::string, com::DispId> m;
        for (const GaugePropDef& d : GaugePropDefs())
            if (d.dispName)
                m[lower(d.dispName)] = d.dispid;
        for (const Member& member : kOtherMembers)
            m[lower(member.name)] = member.id;
        return m;
    }();
    return ids;
}

// The properties in the order GetNextPropertyName enumerates them: custom properties by
// dispatch identifier, then the stock ones.
const std::vector<Member>& propertyOrder()
{
    // Only the persisted properties with names, TemplateApplyZBHid and NumberOfDataValues are
    // sorted by identifier. The five stock members are appended after the sort, so they always
    // come last in this fixed order. Methods and DataValue are never enumerated.
    static const auto order = [] {
        std::vector<Member> v;
        for (const GaugePropDef& d : GaugePropDefs())
            if (d.dispName)
                v.push_back({d.dispName, d.dispid});
        v.push_back({"TemplateApplyZBHid", gauge::DispTemplateApplyZBHid});
        v.push_back({"NumberOfDataValues", gauge::DispNumberOfDataValues});
        std::sort(v.begin(), v.end(), [](const Member& a, const Member& b) { return a.id < b.id; });
        for (const char* stock : {"BackColor", "BorderStyle", "Font", "Enabled", "Caption"})
            v.push_back({stock, memberIds().at(lower(stock))});
        return v;
    }();
    return order;
}

// The font as text: "name,points" and the words bold, italic, underline, strikeout.
std::string fontText(const GaugeFont& f)
{
    // Size is held in ten-thousandths of a point, so a size of 120000 with weight 700 and style
    // 0x02 gives "Sans,12,bold,italic".
    std::string s = f.name + "," + com::formatAutomationDouble(f.size / 10000.0);
    // Any weight from 700 up is written as bold; any other weight is written as nothing, so the
    // exact weight is not kept in the text.
    if (f.weight >= 700)
        s += ",bold";
    if (f.style & 0x02)
        s += ",italic";
    if (f.style & 0x04)
        s += ",underline";
    if (f.style & 0x08)
        s += ",strikeout";
    return s;
}

// The inverse of fontText. Omitted parts keep GaugeFont's defaults, and any unknown word rejects
// the whole text. There is no word that clears bold or a style bit.
std::optional<GaugeFont> parseFont(const std::string& text)
{
    GaugeFont f;
    std::vector<std::string> parts;
    std::string part;
    // A comma is appended so that the last part is also pushed. "Sans" yields one part, and an
    // empty text yields one empty part, which is rejected.
    for (char c : text + ",") {
        if (c == ',') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // Name must be 1 to 255 characters.
    if (parts.empty() || parts[0].empty() || parts[0].size() > 0xFF)
        return std::nullopt;
    f.name = parts[0];
    if (parts.size() > 1) {
        double points = 0;
        // Points must lie in (0, 400]; zero, negative, larger or non-numeric sizes reject the
        // text.
        if (com::failed(Variant(parts[1]).toR8(points)) || points <= 0 || points > 400)
            return std::nullopt;
        // Rounded rather than truncated, so 12.5 points becomes exactly 125000.
        f.size = std::uint32_t(std::lround(points * 10000));
    }
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const std::string w = lower(parts[i]);
        if (w == "bold")
            f.weight = 700;
        else if (w == "italic")
            f.style |= 0x02;
        else if (w == "underline")
            f.style |= 0x04;
        else if (w == "strikeout")
            f.style |= 0x08;
        else
            return std::nullopt;
    }
    return f;
}

// Template store used whenever SetTemplateStore has not been given a path.
QString defaultTemplateStore()
{
    return CToolSettings::UserFilePath(QStringLiteral("QXTemplates.ini"));
}

// Largest value length requested from the store for each template key.
constexpr int kTemplateValueLimit = 65535;

} // namespace

// Case-insensitive, so "datavalue" and "DataValue" both resolve to DispDataValue; unknown names
// give DISP_E_UNKNOWNNAME and leave id untouched.
com::HRESULT CGaugeCtrl::GetIDsOfNames(std::string_view name, com::DispId& id)
{
    const auto it = memberIds().find(lower(name));
    if (it == memberIds().end())
        return com::DISP_E_UNKNOWNNAME;
    id = it->second;
    return com::S_OK;
}

// Keeps only the first error raised during the current Invoke; later raises are dropped. A null
// description is stored as empty.
void CGaugeCtrl::raise(com::HRESULT code, const char* description)
{
    if (m_raised.code == com::S_OK)
        m_raised = {code, description ? description : ""};
}

// Each Invoke gets its own error slot. The caller's pending error is set aside and restored
// afterwards, so nested Invokes (template application, QXSetProperty) do not leak errors outward.
// A raised error turns a successful result into DISP_E_EXCEPTION. If dispatch itself failed, its
// code is returned and the raised error is discarded.
com::HRESULT CGaugeCtrl::Invoke(com::DispId id, com::InvokeKind kind, std::span<const Variant> args,
                                Variant* result, com::ExcepInfo* error)
{
    const com::ExcepInfo outer = std::exchange(m_raised, {});
    Variant scratch;
    // The scratch Variant lets every member write *result unconditionally even when the caller
    // passed no result.
    com::HRESULT hr = dispatch(id, kind, args, result ? result : &scratch);
    const com::ExcepInfo raised = std::exchange(m_raised, outer);
    if (raised.code != com::S_OK && com::succeeded(hr)) {
        if (error)
            *error = raised;
        hr = com::DISP_E_EXCEPTION;
    }
    return hr;
}

// Persisted properties are matched first, then the special members by identifier. Anything else
// inside the DispResetMark..DispInWhichZone range is treated as a method, and only under
// InvokeKind::Method.
com::HRESULT CGaugeCtrl::dispatch(com::DispId id, com::InvokeKind kind,
                                  std::span<const Variant> args, Variant* result)
{
    if (const GaugePropDef* d = FindPropByDispId(id)) {
        if (kind == com::InvokeKind::PropertyGet)
            return args.empty() ? getProp(*d, *result) : com::DISP_E_BADPARAMCOUNT;
        if (kind == com::InvokeKind::PropertyPut)
            return args.size() == 1 ? putProp(*d, args[0]) : com::DISP_E_BADPARAMCOUNT;
        return com::DISP_E_MEMBERNOTFOUND;
    }
    switch (id) {
    // A get ignores the argument count. A put re-runs the range-dependent adjustments: scales,
    // scale-2 number order, zones, then both marks clamped into the range.
    case gauge::DispTemplateApplyZBHid:
        if (kind == com::InvokeKind::PropertyGet) {
            *result = Variant(m_templateApplyZBHid);
            return com::S_OK;
        }
        if (kind == com::InvokeKind::PropertyPut && args.size() == 1) {
            bool v = false;
            if (const com::HRESULT hr = args[0].toBool(v); com::failed(hr))
                return hr;
            m_templateApplyZBHid = v;
            fitScales();
            orderScale2Numbers();
            NormaliseZones(m_props);
            refreshMarkValue(P::MarkHighValue);
            refreshMarkValue(P::MarkLowValue);
            changed(id);
            return com::S_OK;
        }
        return com::DISP_E_BADPARAMCOUNT;
    // Resizing keeps existing values by position and fills new slots with 0. For example, going
    // from 3 to 5 keeps slots 0..2 and sets 3 and 4 to 0, while going from 5 to 2 keeps slots 0
    // and 1.
    case gauge::DispNumberOfDataValues:
        if (kind == com::InvokeKind::PropertyGet) {
            *result = Variant(std::int16_t(ValueCount()));
            return com::S_OK;
        }
        if (kind == com::InvokeKind::PropertyPut && args.size() == 1) {
            std::int16_t n = 0;
            if (const com::HRESULT hr = args[0].toI2(n); com::failed(hr))
                return hr;
            // Zero or negative counts raise an error while returning S_OK, which Invoke reports as
            // DISP_E_EXCEPTION.
            if (n <= 0) {
                raise(com::CTL_E_INVALIDPROPERTYARRAYINDEX, gauge::kInvalidDataIndex);
                return com::S_OK;
            }
            std::vector<std::optional<double>> set(std::size_t(n), 0.0);
            for (int i = 0; i < n && i < ValueCount(); ++i)
                set[std::size_t(i)] = m_data.m_values[i];
            bool relayout = false;
            // If ApplyDataSet refuses the set, the put ends silently with no repaint or change
            // notification.
            if (!m_behaviour.ApplyDataSet(set, n, 1, false, relayout))
                return com::S_OK;
            if (m_props.Bool(P::ScreenPriority))
                UpdateWindowNow();
            changed(id);
            return com::S_OK;
        }
        return com::DISP_E_BADPARAMCOUNT;
    // A get takes [index] and a put takes [index, value]; args.first(1) is the index in both. The
    // value is converted and checked before the index, so a bad value fails with its own code
    // without raising.
    case gauge::DispDataValue: {
        const bool put = kind == com::InvokeKind::PropertyPut;
        if ((put && args.size() != 2) || (!put && args.size() != 1))
            return com::DISP_E_BADPARAMCOUNT;
        double v = 0;
        if (put) {
            if (const com::HRESULT hr = args[1].toR8(v); com::failed(hr))
                return hr;
            if (!std::isfinite(v))
                return com::DISP_E_OVERFLOW;
        }
        int i = 0;
        // For an invalid index, the result is 0 and the error raised by checkIndex becomes
        // DISP_E_EXCEPTION.
        if (!checkIndex(args.first(1), gauge::kInvalidDataIndex, i)) {
            *result = Variant(0.0);
            return com::S_OK;
        }
        if (!put) {
            *result = Variant(m_data.m_values[i]);
            return com::S_OK;
        }
        // The slot is flagged as changed before Process, which receives the WriteValue setting.
        // Mark checks follow. The notification uses DispValue, not DispDataValue.
        m_data.m_values[i] = v;
        m_data.m_changed[i] = 1;
        m_behaviour.Process(i, m_props.Bool(P::WriteValue));
        m_behaviour.CheckMarksAtPut(i);
        changed(gauge::DispValue);
        return com::S_OK;
    }
    case gauge::DispBackColor:
    case gauge::DispBorderStyle:
    case gauge::DispFont:
    case gauge::DispEnabled:
    case gauge::DispCaption:
        return stockMember(id, kind, args, result);
    // AboutBox does nothing and succeeds.
    case gauge::DispAboutBox:
        return com::S_OK;
    default:
        if (id >= gauge::DispResetMark && id <= gauge::DispInWhichZone) {
            if (kind != com::InvokeKind::Method)
                return com::DISP_E_MEMBERNOTFOUND;
            return method(id, args, result);
        }
        return com::DISP_E_MEMBERNOTFOUND;
    }
}

// Colours are reported as the signed 32-bit pattern of the stored unsigned value. Value and Clip
// are read back as text from the link data, not from m_props.
com::HRESULT CGaugeCtrl::getProp(const GaugePropDef& d, Variant& out)
{
    switch (d.kind) {
    case GaugePropDef::Bool:
        out = Variant(m_props.Bool(d.prop));
        break;
    case GaugePropDef::I16:
        out = Variant(std::int16_t(m_props.I16(d.prop)));
        break;
    case GaugePropDef::I32:
        out = Variant(m_props.I32(d.prop));
        break;
    case GaugePropDef::Colour:
        out = Variant(std::int32_t(m_props.Colour(d.prop)));
        break;
    case GaugePropDef::Double:
        out = Variant(m_props.Num(d.prop));
        break;
    case GaugePropDef::Str:
    case GaugePropDef::Picture:
        if (d.prop == P::Value)
            out = Variant(m_data.DoGetValue().str());
        else if (d.prop == P::Clip)
            out = Variant(m_data.DoGetClip().str());
        else
            out = Variant(m_props.Text(d.prop));
        break;
    }
    return com::S_OK;
}

// Every numeric kind is routed through putNumber, so each put applies the property's rule and then
// its follow-ups. changed is only called when the conversion succeeded.
com::HRESULT CGaugeCtrl::putProp(const GaugePropDef& d, const Variant& value)
{
    // SecurityLevel is refused in user mode through raise, so the caller sees DISP_E_EXCEPTION.
    if (d.prop == P::SecurityLevel && AmbientUserMode()) {
        raise(com::CTL_E_SETNOTSUPPORTEDATRUNTIME, "SecurityLevel cannot be set at run time");
        return com::S_OK;
    }
    com::HRESULT hr = com::S_OK;
    switch (d.kind) {
    case GaugePropDef::Bool: {
        bool v = false;
        if (com::succeeded(hr = value.toBool(v)))
            putNumber(d.prop, v ? 1 : 0);
        break;
    }
    case GaugePropDef::I16: {
        std::int16_t v = 0;
        if (com::succeeded(hr = value.toI2(v)))
            putNumber(d.prop, v);
        break;
    }
    case GaugePropDef::I32:
    case GaugePropDef::Colour: {
        std::int32_t v = 0;
        if (com::succeeded(hr = value.toI4(v)))
            putNumber(d.prop, d.kind == GaugePropDef::Colour ? double(std::uint32_t(v)) : v);
        break;
    }
    case GaugePropDef::Double: {
        double v = 0;
        if (com::succeeded(hr = value.toR8(v)) && !std::isfinite(v))
            hr = com::DISP_E_OVERFLOW;
        if (com::succeeded(hr))
            putNumber(d.prop, v);
        break;
    }
    case GaugePropDef::Str:
    case GaugePropDef::Picture: {
        std::string v;
        if (com::failed(hr = value.toStr(v)))
            break;
        // An empty picture text is accepted (it clears the picture). Undecodable text returns
        // CTL_E_INVALIDFILEFORMAT directly, without raising and without a change notification.
        if (d.kind == GaugePropDef::Picture && !v.empty() && !gaugestream::DecodablePicture(v))
            return com::CTL_E_INVALIDFILEFORMAT;
        putText(d.prop, v);
        break;
    }
    }
    if (com::succeeded(hr))
        changed(d.dispid);
    return hr;
}

// Handles only the five stock members; the default branches are Caption. Any kind other than get
// or put, or a put without exactly one argument, gives DISP_E_BADPARAMCOUNT.
com::HRESULT CGaugeCtrl::stockMember(com::DispId id, com::InvokeKind kind,
                                     std::span<const Variant> args, Variant* result)
{
    if (kind == com::InvokeKind::PropertyGet) {
        if (!args.empty())
            return com::DISP_E_BADPARAMCOUNT;
        switch (id) {
        case gauge::DispBackColor:
            *result = Variant(std::int32_t(m_stock.backColor));
            break;
        case gauge::DispBorderStyle:
            *result = Variant(std::int16_t(m_stock.borderStyle));
            break;
        case gauge::DispFont:
            *result = Variant(fontText(m_stock.font.value_or(GaugeFont{})));
            break;
        case gauge::DispEnabled:
            *result = Variant(m_stock.enabled);
            break;
        default:
            *result = Variant(m_stock.caption);
            break;
        }
        return com::S_OK;
    }
    if (kind != com::InvokeKind::PropertyPut || args.size() != 1)
        return com::DISP_E_BADPARAMCOUNT;
    com::HRESULT hr = com::S_OK;
    switch (id) {
    case gauge::DispBackColor: {
        std::int32_t v = 0;
        if (com::succeeded(hr = args[0].toI4(v)))
            m_stock.backColor = std::uint32_t(v);
        break;
    }
    case gauge::DispBorderStyle: {
        std::int16_t v = 0;
        if (com::succeeded(hr = args[0].toI2(v)))
            m_stock.borderStyle = std::clamp<short>(v, 0, 1);
        break;
    }
    case gauge::DispFont: {
        std::string text;
        if (com::failed(hr = args[0].toStr(text)))
            break;
        const auto font = parseFont(text);
        // Text that parseFont rejects leaves the current font as it was.
        if (!font)
            return com::DISP_E_TYPEMISMATCH;
        m_stock.font = font;
        break;
    }
    case gauge::DispEnabled: {
        bool v = true;
        if (com::succeeded(hr = args[0].toBool(v)))
            m_stock.enabled = v;
        break;
    }
    default:
        hr = args[0].toStr(m_stock.caption);
        break;
    }
    if (com::succeeded(hr))
        changed(id);
    return hr;
}

// Three checks in order. A missing or unconvertible index and an out-of-range index raise the
// given description. Absent values, or per-value state whose size differs from the value count,
// raise out-of-memory. Example: with 3 values, index 3 fails the range check.
bool CGaugeCtrl::checkIndex(std::span<const Variant> args, const char* description, int& index)
{
    std::int16_t i = 0;
    if (args.empty() || com::failed(args[0].toI2(i))) {
        raise(com::CTL_E_INVALIDPROPERTYARRAYINDEX, description);
        return false;
    }
    if (!m_data.m_values || m_state.size() != std::size_t(ValueCount())) {
        raise(com::CTL_E_OUTOFMEMORY);
        return false;
    }
    if (i < 0 || i >= ValueCount()) {
        raise(com::CTL_E_INVALIDPROPERTYARRAYINDEX, description);
        return false;
    }
    index = i;
    return true;
}

// Each case checks its own argument count. argText gives an empty string for a missing argument or
// a failed conversion, and it ignores the conversion's result.
com::HRESULT CGaugeCtrl::method(com::DispId id, std::span<const Variant> args, Variant* result)
{
    const auto argText = [&](std::size_t n) {
        std::string s;
        if (args.size() > n)
            args[n].toStr(s);
        return s;
    };
    const auto needArgs = [&](std::size_t n) { return args.size() == n; };
    int i = 0;
    switch (id) {
    // Both marks of each slot collapse onto its current value, bounded by both the value count and
    // the state size.
    case gauge::DispResetMark:
        for (int k = 0; k < ValueCount() && k < int(m_state.size()); ++k)
            m_state[std::size_t(k)].high = m_state[std::size_t(k)].low = m_data.m_values[k];
        InvalidateControl();
        return com::S_OK;
    case gauge::DispDoPoke:
        m_data.DoPoke();
        return com::S_OK;
    case gauge::DispDoRequest:
        m_data.DoRequest();
        return com::S_OK;
    case gauge::DispLinkPoke:
        m_data.DoLinkPoke();
        return com::S_OK;
    case gauge::DispLinkRequest:
        m_data.DoLinkRequest();
        return com::S_OK;
    // TIR is the spread of the tracked marks. For example, high 80 and low 35 gives 45. An invalid
    // index yields 0 plus a raised error.
    case gauge::DispTIR:
        if (!needArgs(1))
            return com::DISP_E_BADPARAMCOUNT;
        *result = Variant(0.0);
        if (checkIndex(args, gauge::kInvalidMarkIndex, i))
            *result =
                Variant(std::fabs(m_state[std::size_t(i)].high - m_state[std::size_t(i)].low));
        return com::S_OK;
    // With tracking on, the per-value mark is set. Otherwise the shared mark property is set, and
    // the index only has to be valid. SetNum skips the put rule and followUp, so no range clamping
    // happens here.
    case gauge::DispSetMarkHighValue:
    case gauge::DispSetMarkLowValue: {
        if (!needArgs(2))
            return com::DISP_E_BADPARAMCOUNT;
        double v = 0;
        if (const com::HRESULT hr = args[1].toR8(v); com::failed(hr))
            return hr;
        if (!std::isfinite(v))
            return com::DISP_E_OVERFLOW;
        if (!checkIndex(args, gauge::kInvalidDataIndex, i))
            return com::S_OK;
        const bool high = id == gauge::DispSetMarkHighValue;
        if (m_props.Bool(high ? P::TrackingMarkHigh : P::TrackingMarkLow))
            (high ? m_state[std::size_t(i)].high : m_state[std::size_t(i)].low) = v;
        else
            m_props.SetNum(high ? P::MarkHighValue : P::MarkLowValue, v);
        changed(high ? PropDef(P::MarkHighValue).dispid : PropDef(P::MarkLowValue).dispid);
        return com::S_OK;
    }
    // Reads from the same place SetMark writes to, chosen by the tracking flag. An invalid index
    // yields 0.
    case gauge::DispGetMarkHighValue:
    case gauge::DispGetMarkLowValue: {
        if (!needArgs(1))
            return com::DISP_E_BADPARAMCOUNT;
        *result = Variant(0.0);
        if (!checkIndex(args, gauge::kInvalidDataIndex, i))
            return com::S_OK;
        const bool high = id == gauge::DispGetMarkHighValue;
        if (m_props.Bool(high ? P::TrackingMarkHigh : P::TrackingMarkLow))
            *result = Variant(high ? m_state[std::size_t(i)].high : m_state[std::size_t(i)].low);
        else
            *result = Variant(m_props.Num(high ? P::MarkHighValue : P::MarkLowValue));
        return com::S_OK;
    }
    // The subtype's base section is applied first, then "subtype.name", so the named section's
    // keys override the base ones. With subtype X and name Blue, the sections are X, then X.Blue.
    // Always reports true.
    case gauge::DispApplyTemplate:
        if (!needArgs(1))
            return com::DISP_E_BADPARAMCOUNT;
        applyTemplate(m_data.ReturnTemplateSubType().str());
        applyTemplate(m_data.ReturnTemplateSubType().str() + "." + argText(0));
        *result = Variant(true);
        return com::S_OK;
    // True only when the section "subtype.a.b" exists with keys, because applyTemplate returns
    // S_FALSE otherwise.
    case gauge::DispApplyTemplateCondition:
        if (!needArgs(2))
            return com::DISP_E_BADPARAMCOUNT;
        *result = Variant(applyTemplate(m_data.ReturnTemplateSubType().str() + "." + argText(0) +
                                        "." + argText(1)) == com::S_OK);
        return com::S_OK;
    // An index outside the enumeration yields an empty string, which is how callers detect the
    // end.
    case gauge::DispGetNextPropertyName:
    case gauge::DispGetNextPropertyValue: {
        if (!needArgs(1))
            return com::DISP_E_BADPARAMCOUNT;
        std::int16_t n = -1;
        if (const com::HRESULT hr = args[0].toI2(n); com::failed(hr))
            return hr;
        *result =
            Variant(id == gauge::DispGetNextPropertyName ? propertyName(n) : propertyValue(n));
        return com::S_OK;
    }
    // The ignore list is wrapped in commas, and ';' and ' ' become commas, so "Font; Caption"
    // becomes ",font,,caption," and each name is matched as ",name,". Picture properties are never
    // saved.
    case gauge::DispSaveToTemplate: {
        if (!needArgs(2))
            return com::DISP_E_BADPARAMCOUNT;
        std::string ignore = lower("," + argText(1) + ",");
        std::replace_if(
            ignore.begin(), ignore.end(), [](char c) { return c == ';' || c == ' '; }, ',');
        platform::ProfileFile store(m_templateStore.isEmpty() ? defaultTemplateStore()
                                                              : m_templateStore);
        const QString section =
            QString::fromStdString(m_data.ReturnTemplateSubType().str() + "." + argText(0));
        // The template lands whole or not at all: one replacement of the store.
        platform::ProfileFile::Batch batch;
        // Walks the whole of propertyOrder; propertyName returns empty only past its end.
        for (int k = 0; !propertyName(k).empty(); ++k) {
            const std::string name = propertyName(k);
            const GaugePropDef* d = FindPropByName(name);
            if (ignore.find("," + lower(name) + ",") != std::string::npos ||
                (d && d->kind == GaugePropDef::Picture))
                continue;
            batch.setString(section, QString::fromStdString(name),
                            QString::fromLatin1(propertyValue(k).c_str()));
        }
        *result = Variant(!argText(0).empty() && store.apply(batch));
        return com::S_OK;
    }
    case gauge::DispQXSetProperty:
        if (!needArgs(2))
            return com::DISP_E_BADPARAMCOUNT;
        *result = Variant(setPropertyByName(argText(0), argText(1)));
        return com::S_OK;
    // Zone of the value at the given index; 0 with a raised error when the index is invalid.
    case gauge::DispInWhichZone:
        if (!needArgs(1))
            return com::DISP_E_BADPARAMCOUNT;
        *result = Variant(std::int16_t(0));
        if (checkIndex(args, gauge::kInvalidDataIndex, i))
            *result = Variant(std::int16_t(ZoneOf(m_props, m_data.m_values[i])));
        return com::S_OK;
    default:
        return com::DISP_E_MEMBERNOTFOUND;
    }
}

// The put goes through Invoke, so put rules, follow-ups and a separate error slot all apply. Any
// result other than S_OK gives false, including a raised error, an unknown or empty name, or a
// method name, which cannot be put.
bool CGaugeCtrl::setPropertyByName(const std::string& name, const std::string& value)
{
    com::DispId id = 0;
    if (name.empty() || com::failed(GetIDsOfNames(name, id)))
        return false;
    // The value always travels as text, and each property's Variant conversion turns it into the
    // target type.
    const Variant v(value);
    return Invoke(id, com::InvokeKind::PropertyPut, {&v, 1}, nullptr, nullptr) == com::S_OK;
}

std::string CGaugeCtrl::propertyName(int index) const
{
    const auto& order = propertyOrder();
    return index >= 0 && index < int(order.size()) ? order[std::size_t(index)].name : "";
}

// The value is read through Invoke and converted to text, so Font comes back as
// "name,points[,words]". Any failure yields an empty string.
std::string CGaugeCtrl::propertyValue(int index)
{
    const auto& order = propertyOrder();
    if (index < 0 || index >= int(order.size()))
        return {};
    Variant v;
    std::string text;
    if (Invoke(order[std::size_t(index)].id, com::InvokeKind::PropertyGet, {}, &v, nullptr) !=
            com::S_OK ||
        com::failed(v.toStr(text)))
        return {};
    return text;
}

// Returns S_FALSE when the section has no keys, and S_OK otherwise, whatever the individual puts
// return. While the counter is nonzero, suppressed() holds, so follow-ups that derive degrees,
// presets, scales or zones leave the template's stored values alone.
com::HRESULT CGaugeCtrl::applyTemplate(const std::string& section)
{
    const platform::ProfileFile store(m_templateStore.isEmpty() ? defaultTemplateStore()
                                                                : m_templateStore);
    const QString name = QString::fromStdString(section);
    const QStringList keys = store.keyNames(name);
    if (keys.isEmpty())
        return com::S_FALSE;
    ++glb_iLoadingFromTemplate;
    for (const QString& key : keys)
        setPropertyByName(
            key.toStdString(),
            store.readString(name, key, {}, kTemplateValueLimit).toLatin1().toStdString());
    --glb_iLoadingFromTemplate;
    return com::S_OK;
}

// Follow-up adjustments -------------------------------------------------------------------

bool CGaugeCtrl::suppressed() const
{
    return glb_iLoadingFromTemplate != 0;
}

// The value before the rule is passed on so followUp can detect transitions, such as a tracking
// flag going from 0 to on.
void CGaugeCtrl::putNumber(GaugeProp p, double v)
{
    const double old = m_props.Num(p);
    m_props.SetNum(p, PropDef(p).applyRule(v));
    followUp(p, old);
}

// Plain text properties are simply stored. Value and Clip are parsed by the link data. No values
// leaves the per-value state empty. A changed count, or state out of step with the count, resets
// every mark. After that, the value is re-evaluated, bound listeners are notified, the last drawn
// rectangle is dropped, and the data is optionally written out.
void CGaugeCtrl::putText(GaugeProp p, const std::string& text)
{
    if (p != P::Value && p != P::Clip) {
        m_props.SetText(p, text);
        return;
    }
    const int oldCount = ValueCount();
    if (p == P::Value)
        m_data.DoSetValue(CDString(text));
    else
        m_data.DoSetClip(CDString(text));
    if (!m_data.m_values) {
        resetPerValue();
        return;
    }
    if (ValueCount() != oldCount || m_state.size() != std::size_t(ValueCount()))
        resetPerValue();
    m_behaviour.ReEvaluate();
    m_data.DoBoundPropertyChanged(gauge::DispValue);
    m_data.ClearLastDrawRect();
    if (m_props.Bool(P::WriteValue))
        m_data.WriteData(m_data.m_values, m_data.m_rows, m_data.m_columns);
}

// The centre offset is always set to 30. Sizes depend on the needle type; for example, type 4
// gives a knob 12 wide and 40 long. Other types only get the offset.
void CGaugeCtrl::setNeedlePresets()
{
    m_props.SetNum(P::NeedleCenterOffset, 30);
    switch (m_props.I16(P::NeedleType)) {
    case 1:
        m_props.SetNum(P::NeedleWidth, 4);
        m_props.SetNum(P::NeedleLength, 100);
        break;
    case 4:
    case 5:
        m_props.SetNum(P::KnobWidth, 12);
        m_props.SetNum(P::KnobLength, 40);
        break;
    case 6:
    case 7:
        m_props.SetNum(P::KnobWidth, 6);
        m_props.SetNum(P::NeedleWidth, 4);
        m_props.SetNum(P::NeedleLength, 40);
        break;
    case 2:
    case 3:
    case 8:
        m_props.SetNum(P::NeedleLength, 100);
        m_props.SetNum(P::NeedleCenterWidth, 10);
        m_props.SetNum(P::NeedleWidth, 10);
        break;
    default:
        break;
    }
}

// Each scale's start and end pair is adjusted in place against the overall value range and written
// back with SetNum, bypassing the put rules.
void CGaugeCtrl::fitScales()
{
    CScale scale;
    scale.m_rangeStart = m_props.Num(P::StartValue);
    scale.m_rangeEnd = m_props.Num(P::EndValue);
    for (auto [start, end] :
         {std::pair{P::Scale1Start, P::Scale1End}, std::pair{P::Scale2Start, P::Scale2End}}) {
        double s = m_props.Num(start);
        double e = m_props.Num(end);
        scale.UpdateScaleStartEnd(s, e);
        m_props.SetNum(start, s);
        m_props.SetNum(end, e);
    }
}

// Makes scale-2's numbers run in the range's direction. For example, with range 0→100 and numbers
// 50→10, they become 10→50. Equal numbers are left alone.
void CGaugeCtrl::orderScale2Numbers()
{
    const bool rangeDown = m_props.Num(P::EndValue) < m_props.Num(P::StartValue);
    const double s = m_props.Num(P::Scale2StartNumber);
    const double e = m_props.Num(P::Scale2EndNumber);
    if (s != e && rangeDown != (e < s)) {
        m_props.SetNum(P::Scale2StartNumber, e);
        m_props.SetNum(P::Scale2EndNumber, s);
    }
}

// Clamps the mark into the value range and rounds it to DecimalPlaces. For example, range 0..100,
// mark 120 and 1 decimal place gives 100. Skipped when there are no values or while loading from a
// template.
void CGaugeCtrl::refreshMarkValue(GaugeProp mark)
{
    if (m_state.empty() || suppressed())
        return;
    const double v = std::clamp(m_props.Num(mark), RangeLow(m_props), RangeHigh(m_props));
    m_props.SetNum(mark, Round(v, m_props.I16(P::DecimalPlaces)));
}

// Most geometry and preset adjustments are skipped while suppressed. Redraw bookkeeping, LED
// geometry, scale fitting and mark handling still run. Every path ends by copying settings into
// the link data.
void CGaugeCtrl::followUp(GaugeProp p, double old)
{
    const bool sup = suppressed();
    // UpdateArcStartEndDegree may adjust both degrees for the arc type; the results are written
    // back without the put rules.
    const auto arcDegrees = [this] {
        short start = m_props.I16(P::StartDegree);
        short end = m_props.I16(P::EndDegree);
        UpdateArcStartEndDegree(start, end, m_props.I16(P::ArcType));
        m_props.SetNum(P::StartDegree, start);
        m_props.SetNum(P::EndDegree, end);
    };
    switch (p) {
    case P::GaugeType: {
        m_data.ClearLastDrawRect();
        m_data.RecalcLedGeometry();
        if (sup)
            break;
        const short type = m_props.I16(P::GaugeType);
        if (type == 0 || type == 6) {
            m_props.SetNum(P::StartDegree, 225);
            m_props.SetNum(P::EndDegree, 315);
        } else if (type == 1 || type == 7) {
            arcDegrees();
        }
        // If the needle type was 0, the presets run for type 0 (offset only), and the type then
        // becomes 2 through SetNum, without type 2's presets.
        if (type == 0 || type == 1) {
            setNeedlePresets();
            if (m_props.I16(P::NeedleType) == 0)
                m_props.SetNum(P::NeedleType, 2);
        } else if (type == 4) {
            // Centres the LED boxes using integer division. A length of 25 gives 50 - 12 = 38.
            // This goes through putNumber, so the offset's rule applies.
            putNumber(P::LEDBoxOffset, 50 - m_props.I16(P::LEDBoxLength) / 2);
        } else if (type == 5) {
            putNumber(P::LEDBoxOffset, 50 - m_props.I16(P::LEDBoxWidth) / 2);
        } else if (type == 6 || type == 7) {
            m_props.SetNum(P::NeedleType, 0);
        }
        break;
    }
    case P::ArcType: {
        m_data.ClearLastDrawRect();
        const short type = m_props.I16(P::GaugeType);
        if (!sup && (type == 1 || type == 7))
            arcDegrees();
        break;
    }
    case P::NeedleType:
        if (!sup)
            setNeedlePresets();
        break;
    case P::NumberOfBoxes:
    case P::StartDegree:
    case P::EndDegree:
    case P::LEDStartAtStart:
        m_data.RecalcLedGeometry();
        break;
    // Re-evaluation happens even while suppressed; only the derived scales, number order and zones
    // wait.
    case P::StartValue:
    case P::EndValue:
        m_behaviour.ReEvaluate();
        if (!sup) {
            fitScales();
            orderScale2Numbers();
            NormaliseZones(m_props);
        }
        break;
    // Every put swaps StartValue and EndValue, whatever boolean is written.
    case P::ReverseDirection:
        if (!sup) {
            const double s = m_props.Num(P::StartValue);
            m_props.SetNum(P::StartValue, m_props.Num(P::EndValue));
            m_props.SetNum(P::EndValue, s);
            fitScales();
            orderScale2Numbers();
        }
        break;
    case P::WarningArea:
        if (!sup && m_props.Bool(P::WarningArea))
            LayWarningArea(m_props);
        break;
    // Acts only when tracking turns on from off. Each mark is pushed out to the current value if
    // the value lies beyond it. For example, a high mark of 50 with value 70 becomes 70.
    case P::TrackingMarkHigh:
    case P::TrackingMarkLow: {
        if (!m_props.Bool(p) || old != 0)
            break;
        const bool high = p == P::TrackingMarkHigh;
        for (int i = 0; i < ValueCount() && i < int(m_state.size()); ++i) {
            double& mark = high ? m_state[std::size_t(i)].high : m_state[std::size_t(i)].low;
            const double v = m_data.m_values[i];
            if (high ? v > mark : v < mark)
                mark = v;
        }
        break;
    }
    // Changing a mark, or showing it, re-clamps the stored mark into the range.
    case P::MarkHighValue:
    case P::DisplayMarkHighValue:
        refreshMarkValue(P::MarkHighValue);
        break;
    case P::MarkLowValue:
    case P::DisplayMarkLowValue:
        refreshMarkValue(P::MarkLowValue);
        break;
    case P::OKStartValue:
    case P::OKEndValue:
    case P::CautionStart:
    case P::CautionEnd:
    case P::DangerStart:
    case P::DangerEnd:
        if (!sup)
            NormaliseZones(m_props);
        break;
    case P::Scale1Start:
    case P::Scale1End:
    case P::Scale2Start:
    case P::Scale2End:
        fitScales();
        break;
    // Unlike orderScale2Numbers, this always forces scale-2 numbers into ascending order.
    case P::Scale2StartNumber:
    case P::Scale2EndNumber:
        if (m_props.Num(P::Scale2StartNumber) > m_props.Num(P::Scale2EndNumber)) {
            const double s = m_props.Num(P::Scale2StartNumber);
            m_props.SetNum(P::Scale2StartNumber, m_props.Num(P::Scale2EndNumber));
            m_props.SetNum(P::Scale2EndNumber, s);
        }
        break;
    default:
        break;
    }
    syncLinkData();
    // FlashOn is checked after the sync, so CheckFlashOn sees the new setting.
    if (p == P::FlashOn)
        m_data.CheckFlashOn();
}

// Per-value state and notifications -------------------------------------------------------

void CGaugeCtrl::resetPerValue()
{
    // One state per value, with both marks starting from the shared mark properties.
    m_state.assign(std::size_t(ValueCount()), GaugeValueState{});
    for (GaugeValueState& v : m_state) {
        v.high = m_props.Num(P::MarkHighValue);
        v.low = m_props.Num(P::MarkLowValue);
    }
}

// Mirrors the link-related properties into the link data; it runs after every numeric put.
void CGaugeCtrl::syncLinkData()
{
    m_data.m_flashEnabled = m_props.Bool(P::FlashEnabled);
    m_data.m_flashOn = m_props.Bool(P::FlashOn);
    m_data.m_flashSpeed = m_props.I32(P::FlashSpeed);
    m_data.m_flashTime = m_props.I32(P::FlashTime);
    m_data.m_allowChangeEvent = m_props.Bool(P::AllowChangeEvent);
    m_data.m_backStyle = m_props.I16(P::BackStyle);
    m_data.m_drawDisabledShadow = m_props.Bool(P::DrawDisabledShadow);
    m_data.m_screenPriority = m_props.Bool(P::ScreenPriority);
    m_data.m_linkErrorDisplay = m_props.Bool(P::LinkErrorDisplay);
    m_data.m_linkErrorNumber = m_props.I16(P::LinkErrorNumber);
    m_data.m_linkErrorString = CDString(m_props.Text(P::LinkErrorString));
}

// Marks the control as modified, repaints it, and tells the site which identifier changed.
void CGaugeCtrl::changed(com::DispId id)
{
    m_modified = true;
    InvalidateControl();
    if (m_site)
        m_site->OnPropertyChanged(id);
}
