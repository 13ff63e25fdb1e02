/*
 * Converts Variant values between the automation types. Text is trimmed and read by numberText
 * either as "&H" hexadecimal or as a decimal number. Integer targets go through toInteger, which
 * rounds doubles and checks them against the target's range. changeType dispatches to the
 * single-type to* conversions and wraps their result. Unreadable values and objects give
 * DISP_E_TYPEMISMATCH; values outside the target's range give DISP_E_OVERFLOW.
 */
#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace com {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "&H" followed by up to `digits` hexadecimal digits, the bits taken as a signed integer
// of that width; nothing when the text is not one.
std::optional<std::int64_t> hexText(std::string_view s, int digits)
{
    // At least one digit must follow "&H"; "&H" alone is not hexadecimal.
    if (s.size() < 3 || s[0] != '&' || (s[1] != 'H' && s[1] != 'h'))
        return std::nullopt;
    s.remove_prefix(2);
    std::uint64_t v = 0;
    // Text with more digits than the width allows is rejected rather than truncated.
    if (int(s.size()) > digits)
        return std::nullopt;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    const int bits = digits * 4;
    // A value with the top bit of the width set wraps negative. With 4 digits, "&HFFFF" is 65535,
    // at or above 32768, so it becomes 65535 - 65536 = -1, while "&H7FFF" stays 32767.
    if (v >= (std::uint64_t(1) << (bits - 1)))
        return std::int64_t(v) - (std::int64_t(1) << bits);
    return std::int64_t(v);
}

// A decimal number in text: sign, digits with one decimal point, optional exponent.
HRESULT numberText(std::string_view text, double& out)
{
    std::string_view s = trimmed(text);
    // Hexadecimal is tried first, at 32-bit width, so "&HFFFFFFFF" reads as -1.
    if (const auto hex = hexText(s, 8)) {
        out = double(*hex);
        return S_OK;
    }
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The sign is taken by hand because from_chars does not accept a leading "+". A second sign,
    // as in "+-1" or "--1", is refused here.
    if (s.empty() || s.front() == '+' || s.front() == '-')
        return DISP_E_TYPEMISMATCH;
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return DISP_E_TYPEMISMATCH;
    if (!std::isfinite(v))
        return DISP_E_TYPEMISMATCH; // "inf" and "nan" are not numbers to automation
    out = negative ? -v : v;
    return S_OK;
}

// A double as an integer in [lo, hi], rounded half to even.
HRESULT roundedInteger(double v, double lo, double hi, std::int64_t& out)
{
    if (!std::isfinite(v))
        return DISP_E_OVERFLOW;
    // Under the default rounding mode nearbyint rounds ties to even: 2.5 becomes 2 and 3.5 becomes
    // 4. The range is checked after rounding, so 32767.4 still fits a 16-bit integer.
    const double r = std::nearbyint(v);
    if (r < lo || r > hi)
        return DISP_E_OVERFLOW;
    out = std::int64_t(r);
    return S_OK;
}

template <typename Int> HRESULT toInteger(const Variant& v, Int& out, int hexDigits)
{
    constexpr double lo = double(std::numeric_limits<Int>::min());
    constexpr double hi = double(std::numeric_limits<Int>::max());
    std::int64_t n = 0;
    switch (v.type()) {
    case VarType::Empty:
        out = 0;
        return S_OK;
    case VarType::Bool:
        // True converts to -1, all bits set, as automation booleans do.
        out = v.boolValue() ? Int(-1) : Int(0);
        return S_OK;
    case VarType::I2:
        n = v.i2();
        break;
    case VarType::I4:
        n = v.i4();
        break;
    case VarType::R8: {
        const HRESULT hr = roundedInteger(v.r8(), lo, hi, n);
        if (failed(hr))
            return hr;
        break;
    }
    case VarType::Str: {
        // Hexadecimal is read first at the target's own width, so for a 16-bit target "&HFFFF" is
        // -1. "&H10000" has too many digits for that width; it falls through to numberText's
        // 32-bit reading as 65536 and then fails the range check with overflow.
        if (const auto hex = hexText(trimmed(v.str()), hexDigits)) {
            out = Int(*hex);
            return S_OK;
        }
        double d = 0;
        HRESULT hr = numberText(v.str(), d);
        if (failed(hr))
            return hr;
        hr = roundedInteger(d, lo, hi, n);
        if (failed(hr))
            return hr;
        break;
    }
    case VarType::Unknown:
        return DISP_E_TYPEMISMATCH;
    }
    // Catches 32-bit values given to a 16-bit target, such as 40000, which skipped the rounding
    // check.
    if (double(n) < lo || double(n) > hi)
        return DISP_E_OVERFLOW;
    out = Int(n);
    return S_OK;
}

} // namespace

std::string formatAutomationDouble(double v)
{
    char buf[40];
    // %.15G keeps up to 15 significant digits and drops trailing zeros. It switches to exponent
    // form when the exponent is below -4 or at least 15: 0.1 gives "0.1", 1e20 gives "1E+20".
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return buf;
}

HRESULT Variant::toBool(bool& out) const
{
    switch (type()) {
    case VarType::Empty:
        out = false;
        return S_OK;
    case VarType::Bool:
        out = boolValue();
        return S_OK;
    case VarType::I2:
        out = i2() != 0;
        return S_OK;
    case VarType::I4:
        out = i4() != 0;
        return S_OK;
    case VarType::R8:
        // NaN has no truth value; infinities count as true.
        if (std::isnan(r8()))
            return DISP_E_TYPEMISMATCH;
        out = r8() != 0;
        return S_OK;
    case VarType::Str: {
        const std::string_view s = trimmed(str());
        // Case is ignored and blanks around the text are dropped, so " true " reads as true.
        if (equalsNoCase(s, "True") || equalsNoCase(s, "False")) {
            out = equalsNoCase(s, "True");
            return S_OK;
        }
        double d = 0;
        const HRESULT hr = numberText(s, d);
        if (failed(hr))
            return hr;
        // Any nonzero number, such as "0.5" or "-1", is true.
        out = d != 0;
        return S_OK;
    }
    case VarType::Unknown:
        break;
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT Variant::toI2(std::int16_t& out) const
{
    return toInteger(*this, out, 4);
}

HRESULT Variant::toI4(std::int32_t& out) const
{
    return toInteger(*this, out, 8);
}

HRESULT Variant::toR8(double& out) const
{
    switch (type()) {
    case VarType::Empty:
        out = 0;
        return S_OK;
    case VarType::Bool:
        out = boolValue() ? -1 : 0;
        return S_OK;
    case VarType::I2:
        out = i2();
        return S_OK;
    case VarType::I4:
        out = i4();
        return S_OK;
    case VarType::R8:
        out = r8();
        return S_OK;
    case VarType::Str:
        return numberText(str(), out);
    case VarType::Unknown:
        break;
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT Variant::toStr(std::string& out) const
{
    switch (type()) {
    case VarType::Empty:
        out.clear();
        return S_OK;
    case VarType::Bool:
        out = boolValue() ? "True" : "False";
        return S_OK;
    case VarType::I2:
        out = std::to_string(i2());
        return S_OK;
    case VarType::I4:
        out = std::to_string(i4());
        return S_OK;
    case VarType::R8:
        out = formatAutomationDouble(r8());
        return S_OK;
    case VarType::Str:
        out = str();
        return S_OK;
    case VarType::Unknown:
        break;
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT Variant::changeType(VarType to, Variant& out) const
{
    // Each case stores a result in out even when its conversion failed, leaving the target type's
    // zero, false or empty value alongside the failing HRESULT.
    HRESULT hr = S_OK;
    switch (to) {
    case VarType::Empty:
        out = Variant();
        return S_OK;
    case VarType::Bool: {
        bool v = false;
        hr = toBool(v);
        out = Variant(v);
        break;
    }
    case VarType::I2: {
        std::int16_t v = 0;
        hr = toI2(v);
        out = Variant(v);
        break;
    }
    case VarType::I4: {
        std::int32_t v = 0;
        hr = toI4(v);
        out = Variant(v);
        break;
    }
    case VarType::R8: {
        double v = 0;
        hr = toR8(v);
        out = Variant(v);
        break;
    }
    case VarType::Str: {
        std::string v;
        hr = toStr(v);
        out = Variant(std::move(v));
        break;
    }
    case VarType::Unknown:
        // An object converts only to itself, and any other value asked for as an object is a
        // mismatch. An object asked for as anything but Empty or an object fails in the to*
        // conversions.
        if (type() != VarType::Unknown)
            return DISP_E_TYPEMISMATCH;
        out = *this;
        break;
    }
    return hr;
}

} // namespace com
