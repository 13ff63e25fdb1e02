#include "datefmt/datepattern.h"

namespace {
qsizetype runLength(QStringView text, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < text.size() && text[end] == text[at])
        ++end;
    return end - at;
}
} // namespace

DatePattern::DatePattern(QStringView text, Quoting quoting) : m_text(text.toString())
{
    const QChar quote(u'\'');
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (quoting == Quoting::Literal && c == quote) {
            // "''" is a quote; an unterminated literal runs to the end.
            qsizetype close = text.indexOf(quote, i + 1);
            if (close < 0)
                close = text.size();
            addLiteral(close == i + 1 ? QStringView(u"'") : text.mid(i + 1, close - i - 1));
            i = close + 1;
        } else if (isTokenLetter(c)) {
            const qsizetype run = runLength(text, i);
            m_tokens.push_back({c.toLower().unicode(), int(run), {}});
            i += run;
        } else {
            addLiteral(text.mid(i, 1));
            ++i;
        }
    }
}

void DatePattern::addLiteral(QStringView text)
{
    if (m_tokens.empty())
        m_tokens.push_back({});
    m_tokens.back().following += text;
}

void DatePattern::append(const DatePattern& other)
{
    m_text += other.m_text;
    auto from = other.m_tokens.begin();
    if (from != other.m_tokens.end() && from->letter == 0) {
        addLiteral(from->following);
        ++from;
    }
    m_tokens.insert(m_tokens.end(), from, other.m_tokens.end());
}

bool DatePattern::isTokenLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'd':
    case 'm':
    case 'y':
    case 'c':
    case 'w':
    case 'q':
        return true;
    default:
        return false;
    }
}

void CachedDatePattern::refresh(QStringView localePattern)
{
    const QStringView text = localePattern.left(kMaxLength);
    if (text != m_pattern.text())
        m_pattern = DatePattern(text, DatePattern::Quoting::Literal);
}
