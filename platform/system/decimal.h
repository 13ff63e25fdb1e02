#pragma once

#include <QStringView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <type_traits>

namespace platform {

namespace detail {
inline unsigned charCode(QChar c)
{
    return c.unicode();
}
inline unsigned charCode(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Text> int leadingInt(const Text& text)
{
    using Size = decltype(text.size());
    const Size size = text.size();
    Size i = 0;
    while (i < size &&
           (charCode(text[i]) == ' ' || (charCode(text[i]) >= '\t' && charCode(text[i]) <= '\r')))
        ++i;
    bool negative = false;
    if (i < size && (charCode(text[i]) == '-' || charCode(text[i]) == '+'))
        negative = charCode(text[i++]) == '-';
    long long value = 0;
    for (; i < size && charCode(text[i]) >= '0' && charCode(text[i]) <= '9'; ++i)
        value = std::min<long long>(value * 10 + (charCode(text[i]) - '0'), 1LL + INT_MAX);
    return int(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}
} // namespace detail

// A decimal integer read as the C library reads one: leading white space, an optional
// sign, digits as far as they go; no digits give 0. Values beyond the int range saturate.
inline int leadingInt(QStringView text)
{
    return detail::leadingInt(text);
}

inline int leadingInt(std::string_view text)
{
    return detail::leadingInt(text);
}

namespace detail {
template <typename Real> Real leadingReal(std::string_view text)
{
    char digits[64];
    const size_t length = std::min(text.size(), sizeof digits - 1);
    text.copy(digits, length);
    digits[length] = 0;
    Real value;
    if constexpr (std::is_same_v<Real, float>)
        value = std::strtof(digits, nullptr);
    else
        value = std::strtod(digits, nullptr);
    return std::isfinite(value) ? value : Real(0);
}
} // namespace detail

// A real number read as the C library reads one, as far as it goes: 0 without one, and
// 0 for infinities and not-a-number, which are no measurement. The float form rounds the
// text once, straight to a float.
inline double leadingReal(std::string_view text)
{
    return detail::leadingReal<double>(text);
}

inline float leadingFloat(std::string_view text)
{
    return detail::leadingReal<float>(text);
}

} // namespace platform
