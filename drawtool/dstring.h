#pragma once

#include <string>
#include <string_view>
#include <vector>

// The toolkit's single-byte string: an ordinary value-semantics string.
class CDString {
public:
    CDString() = default;
    CDString(const char* text) : m_text(text ? text : "") {}
    CDString(std::string text) : m_text(std::move(text)) {}
    CDString(std::string_view text) : m_text(text) {}

    int GetLength() const { return int(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    char GetAt(int i) const { return m_text.at(std::size_t(i)); }
    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    // Position of ch at or after start, -1 when absent.
    int Find(char ch, int start = 0) const;
    int ReverseFind(char ch) const;
    CDString Mid(int first, int count = -1) const;
    CDString Left(int count) const { return Mid(0, count); }

    // Item index of a text whose items are separated by sep; an index past the last
    // item gives the last item, a negative one the first.
    CDString Item(int index, char sep = '|') const;
    std::vector<CDString> Split(char sep) const;

    CDString& operator+=(const CDString& o)
    {
        m_text += o.m_text;
        return *this;
    }
    CDString& operator+=(char ch)
    {
        m_text += ch;
        return *this;
    }
    friend CDString operator+(CDString a, const CDString& b) { return a += b; }
    friend bool operator==(const CDString&, const CDString&) = default;

private:
    std::string m_text;
};
