#pragma once

#include <QStringView>

#include <algorithm>
#include <climits>

namespace platform {

// A decimal integer read as the C library reads one: leading blanks, an optional sign,
// digits as far as they go; no digits give 0. Values beyond the int range saturate.
inline int leadingInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1LL + INT_MAX);
    return int(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

} // namespace platform
