#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A date pattern cut into tokens. A token is a run of one repeated letter among d, m, y,
// c, w and q (either case; "dD" is two runs); the text up to the next token stays with
// the token before it. Text before the first token is a token of its own without a
// letter. Callers' patterns have no quoting; the locales' patterns put literal text in
// '...' ("''" is one "'").
struct DateToken {
    char16_t letter = 0; // lower case; 0 for leading text
    int count = 0;
    QString following;
};

class DatePattern {
public:
    enum class Quoting { None, Literal };

    DatePattern() = default;
    explicit DatePattern(QStringView text, Quoting quoting = Quoting::None);

    static bool isTokenLetter(QChar c);

    const QString& text() const { return m_text; }
    const std::vector<DateToken>& tokens() const { return m_tokens; }

    // The other pattern's tokens after these; its leading text follows the last token.
    void append(const DatePattern& other);

private:
    void addLiteral(QStringView text);

    QString m_text;
    std::vector<DateToken> m_tokens;
};

// A locale's date pattern as the formatter keeps it: at most 79 characters, cut into
// tokens again only when the text changes.
class CachedDatePattern {
public:
    static constexpr qsizetype kMaxLength = 79;

    void refresh(QStringView localePattern);
    void clear() { m_pattern = DatePattern(); }
    const DatePattern& pattern() const { return m_pattern; }

private:
    DatePattern m_pattern;
};
