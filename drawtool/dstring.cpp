/*
 * Searches and slices CDString's std::string: npos becomes -1, negative starts clamp to 0, and
 * Item picks from Split's pieces with its index clamped into range.
 */
#include "drawtool/dstring.h"

#include <algorithm>

int CDString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    const auto pos = m_text.find(ch, std::size_t(start));
    return pos == std::string::npos ? -1 : int(pos);
}

int CDString::ReverseFind(char ch) const
{
    const auto pos = m_text.rfind(ch);
    return pos == std::string::npos ? -1 : int(pos);
}

CDString CDString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    if (first >= GetLength())
        return {};
    const std::size_t n = count < 0 ? std::string::npos : std::size_t(count);
    return CDString(m_text.substr(std::size_t(first), n));
}

// Never returns an empty vector: "" gives one empty item and "a||b" gives a, empty, b, so Item's
// clamp to size - 1 stays at 0 or above.
std::vector<CDString> CDString::Split(char sep) const
{
    std::vector<CDString> items;
    std::size_t start = 0;
    for (;;) {
        const auto pos = m_text.find(sep, start);
        if (pos == std::string::npos) {
            items.emplace_back(m_text.substr(start));
            return items;
        }
        items.emplace_back(m_text.substr(start, pos - start));
        start = pos + 1;
    }
}

CDString CDString::Item(int index, char sep) const
{
    const std::vector<CDString> items = Split(sep);
    return items[std::size_t(std::clamp(index, 0, int(items.size()) - 1))];
}
