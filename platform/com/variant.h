#pragma once

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#include <cstdint>
#include <string>
#include <variant>

namespace com {

enum class VarType { Empty, Bool, I2, I4, R8, Str, Unknown };

// An automation argument or result: empty, a boolean, a 16- or 32-bit integer, a double,
// a single-byte string or an object. Conversions follow the automation rules: text reads
// as a number (blanks around it, sign, decimals, exponent, "&H" hexadecimal), integers
// round half to even, out-of-range integers and non-finite numbers overflow, "True" and
// "False" are the booleans' texts and -1 is true as a number.
class Variant {
public:
    Variant() = default;
    Variant(bool v) : m_v(v) {}
    Variant(std::int16_t v) : m_v(v) {}
    Variant(std::int32_t v) : m_v(v) {}
    Variant(double v) : m_v(v) {}
    Variant(std::string v) : m_v(std::move(v)) {}
    Variant(const char* v) : m_v(std::string(v ? v : "")) {}
    Variant(ComPtr<IUnknown> v) : m_v(std::move(v)) {}

    VarType type() const { return VarType(m_v.index()); }
    bool isEmpty() const { return type() == VarType::Empty; }

    // The held value; the type must match.
    bool boolValue() const { return std::get<bool>(m_v); }
    std::int16_t i2() const { return std::get<std::int16_t>(m_v); }
    std::int32_t i4() const { return std::get<std::int32_t>(m_v); }
    double r8() const { return std::get<double>(m_v); }
    const std::string& str() const { return std::get<std::string>(m_v); }
    const ComPtr<IUnknown>& unknown() const { return std::get<ComPtr<IUnknown>>(m_v); }

    // Converts to another type: S_OK, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
    HRESULT changeType(VarType to, Variant& out) const;

    // The conversions by themselves, for members that take one type.
    HRESULT toBool(bool& out) const;
    HRESULT toI2(std::int16_t& out) const;
    HRESULT toI4(std::int32_t& out) const;
    HRESULT toR8(double& out) const;
    HRESULT toStr(std::string& out) const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, bool, std::int16_t, std::int32_t, double, std::string,
                 ComPtr<IUnknown>>
        m_v;
};

// A double's automation text: up to 15 significant digits, exponent form for very large
// and very small magnitudes.
std::string formatAutomationDouble(double v);

} // namespace com
