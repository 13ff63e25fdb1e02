/*
 * Expands named formats by keeping the pattern as a list of pieces. Each pass replaces one name's
 * matches with a piece marked named; then every piece is cut into tokens and joined. A Finder
 * gives the next match of a name. replace copies named pieces unchanged, so a pattern put in is
 * never searched by the names that follow.
 */
#include "datefmt/namedformats.h"

#include <functional>
#include <vector>

namespace {

const QString kMediumDate = QStringLiteral("dd-mmm-yy");

// A piece of the expanded pattern: the caller's text, or a pattern put in for a name.
struct Piece {
    QString text;
    bool named = false;
};

// Where the next match starts at or after from, and its length; -1 when there is none.
struct Match {
    qsizetype at = -1;
    qsizetype length = 0;
};
using Finder = std::function<Match(const QString& text, qsizetype from)>;

Finder word(QLatin1StringView name)
{
    return [name](const QString& text, qsizetype from) {
        return Match{text.indexOf(name, from, Qt::CaseInsensitive), name.size()};
    };
}

Finder run(char16_t letter, qsizetype count)
{
    return [letter, count](const QString& text, qsizetype from) {
        // Runs are of one exact character, so "dD" is two runs of one and never matches a run of
        // two. Case is ignored only when the run's letter is compared.
        for (qsizetype i = from; i < text.size();) {
            qsizetype end = i + 1;
            while (end < text.size() && text[end] == text[i])
                ++end;
            if (text[i].toLower() == QChar(letter) && end - i == count)
                return Match{i, count};
            i = end;
        }
        return Match{};
    };
}

std::vector<Piece> replace(const std::vector<Piece>& pieces, const Finder& find, const QString& by)
{
    std::vector<Piece> out;
    for (const Piece& piece : pieces) {
        if (piece.named) {
            out.push_back(piece);
            continue;
        }
        qsizetype from = 0;
        // For "x Short Date y" the pieces become "x ", the short date pattern marked named, and "
        // y". An empty piece before or after a match is still kept.
        for (Match m = find(piece.text, 0); m.at >= 0; m = find(piece.text, from)) {
            out.push_back({piece.text.mid(from, m.at - from), false});
            out.push_back({by, true});
            from = m.at + m.length;
        }
        out.push_back({piece.text.mid(from), false});
    }
    return out;
}

} // namespace

DatePattern expandNamedFormats(QStringView pattern, const QString& shortDate,
                               const QString& longDate)
{
    std::vector<Piece> pieces{{pattern.left(kMaxExpandedPattern).toString(), false}};
    pieces = replace(pieces, word(QLatin1StringView("short date")), shortDate);
    pieces = replace(pieces, run(u'd', 6), longDate);
    pieces = replace(pieces, run(u'd', 5), shortDate);
    pieces = replace(pieces, run(u'c', 1), shortDate);
    pieces = replace(pieces, word(QLatin1StringView("long date")), longDate);
    pieces = replace(pieces, word(QLatin1StringView("medium date")), kMediumDate);
    pieces = replace(pieces, word(QLatin1StringView("general date")), shortDate);

    DatePattern expanded;
    // room shrinks by each piece's kept length. Once 251 characters are used, every later piece
    // appends an empty pattern.
    qsizetype room = kMaxExpandedPattern;
    for (const Piece& piece : pieces) {
        const QStringView text = QStringView(piece.text).left(room);
        room -= text.size();
        // Patterns put in for a name keep their '...' literals, while the caller's own text is
        // read with no quoting.
        expanded.append(DatePattern(text, piece.named ? DatePattern::Quoting::Literal
                                                      : DatePattern::Quoting::None));
    }
    return expanded;
}
