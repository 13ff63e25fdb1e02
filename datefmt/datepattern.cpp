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

DatePattern::DatePattern(QStringView text) : m_text(text.toString())
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (!isTokenLetter(c)) {
            if (m_tokens.empty())
                m_tokens.push_back({});
            m_tokens.back().following += c;
            ++i;
            continue;
        }
        const qsizetype run = runLength(text, i);
        m_tokens.push_back({c.toLower().unicode(), int(run), {}});
        i += run;
    }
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
    QString text = localePattern.toString().remove(QLatin1Char('\''));
    text.truncate(kMaxLength);
    if (text != m_pattern.text())
        m_pattern = DatePattern(text);
}
