/*
 * Collects the English texts the console can look up, from three places, each mapped to where it
 * was first found. Dialog templates are read as XML, and only the strings of shown properties
 * count. Source files are scanned as text: comments are blanked, string literals (adjacent ones
 * joined) are recorded and blanked, and call patterns are matched on the blanked copy so that
 * bracket matching gives each call's argument span. Constants named inside a look-up are found in
 * a second pass over every file once all are read. Engine texts come from the simulation's
 * definitions, its command catalog and the literals its source passes to text setters.
 */
#include "tests/language/consoletexts.h"

#include "standins/engine/commandcatalog.h"
#include "standins/engine/upssimulation.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace langtest {

namespace {

// An unreadable file gives an empty string, so it simply contributes no literals; contents are
// decoded as UTF-8.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Reads a quoted literal from its opening quote; returns the index after the closing one.
qsizetype skipQuoted(const QString& code, qsizetype at, QString* text)
{
    // Precondition: `at` indexes a quote character, and the same character closes the literal, so
    // one helper serves both "..." and '...'. A line break also ends the scan, so an unterminated
    // literal does not swallow the rest of the file.
    const QChar quote = code[at];
    qsizetype i = at + 1;
    while (i < code.size() && code[i] != quote && code[i] != QLatin1Char('\n')) {
        if (code[i] == QLatin1Char('\\') && i + 1 < code.size()) {
            const QChar c = code[i + 1];
            if (text)
                *text += c == QLatin1Char('n')   ? QChar(u'\n')
                         : c == QLatin1Char('t') ? QChar(u'\t')
                                                 : c;
            i += 2;
            continue;
        }
        if (text)
            *text += code[i];
        ++i;
    }
    // The result is one past the stopping character; for "ab" starting at 0 the loop stops at the
    // closing quote at 3 and 4 is returned.
    return i + 1;
}

// The code with its comments blanked out; literals stay as they are.
QString withoutComments(const QString& code)
{
    // Comment characters become spaces instead of being removed, so every index still matches the
    // original text and spans found later can be used on any copy.
    QString out = code;
    qsizetype i = 0;
    while (i < out.size()) {
        const QChar c = out[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = skipQuoted(out, i, nullptr);
        } else if (out.mid(i, 2) == QLatin1String("//")) {
            while (i < out.size() && out[i] != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (out.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = out.indexOf(QLatin1String("*/"), i + 2);
            // An unterminated block comment blanks everything to the end; newlines inside it are
            // kept so the line layout stays.
            const qsizetype stop = end < 0 ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
        } else {
            ++i;
        }
    }
    return out;
}

// One run of adjacent string literals: begin is its first opening quote, end is just past its last
// closing quote, and text is the decoded, joined content.
struct Literal {
    qsizetype begin;
    qsizetype end;
    QString text;
};

// A source file without comments, its literals (adjacent ones joined) and a copy in which
// each literal is blanked, so that brackets and names are found outside them.
struct Source {
    QString masked;
    QList<Literal> literals;

    explicit Source(const QString& code)
    {
        const QString plain = withoutComments(code);
        masked = plain;
        qsizetype i = 0;
        while (i < plain.size()) {
            // Character literals are skipped so that '"' is not read as the start of a string.
            if (plain[i] == QLatin1Char('\'')) {
                i = skipQuoted(plain, i, nullptr);
                continue;
            }
            if (plain[i] != QLatin1Char('"')) {
                ++i;
                continue;
            }
            Literal literal{i, i, {}};
            qsizetype next = i;
            // Literals separated only by whitespace, line breaks included, join into one entry as
            // the compiler joins them, so "Marked " "and joined" gives the single text "Marked and
            // joined".
            while (next < plain.size() && plain[next] == QLatin1Char('"')) {
                literal.end = skipQuoted(plain, next, &literal.text);
                next = literal.end;
                while (next < plain.size() && plain[next].isSpace())
                    ++next;
            }
            // The whole run is blanked, including the whitespace between its parts, but newlines
            // are kept.
            for (qsizetype k = literal.begin; k < literal.end; ++k)
                if (masked[k] != QLatin1Char('\n'))
                    masked[k] = QLatin1Char(' ');
            literals.append(literal);
            i = literal.end;
        }
    }

    // The index of the bracket that closes the one at `open`.
    qsizetype closing(qsizetype open) const
    {
        // Precondition: `open` indexes an opening bracket in the masked text. All three bracket
        // kinds count alike; for f(a[1], (b)) the depth runs 1, 2, 1, 2, 1, 0 and stops at the
        // last ')'. Unbalanced text gives the text's size.
        int depth = 0;
        for (qsizetype i = open; i < masked.size(); ++i) {
            const QChar c = masked[i];
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) &&
                     --depth == 0)
                return i;
        }
        return masked.size();
    }

    // The end of the expression that starts at `from`: the first "," or ";" (or the given
    // stop) outside brackets.
    qsizetype expressionEnd(qsizetype from, const QString& stops) const
    {
        // A closing bracket that takes the depth below zero ends the expression too, so in show(x)
        // scanned from just after '(' with "," as the stop, the result is the index of ')'.
        int depth = 0;
        for (qsizetype i = from; i < masked.size(); ++i) {
            const QChar c = masked[i];
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                if (--depth < 0)
                    return i;
            } else if (depth == 0 && stops.contains(c))
                return i;
        }
        return masked.size();
    }

    // The literals between two places; with `topLevelOnly`, only those outside any
    // bracket opened between them.
    QStringList literalsIn(qsizetype from, qsizetype to, bool topLevelOnly = false) const
    {
        QStringList texts;
        for (const Literal& l : literals) {
            // Only literals lying wholly inside the span are taken.
            if (l.begin < from || l.end > to)
                continue;
            if (topLevelOnly) {
                // Only parentheses are counted. In setText(QStringLiteral("A")) the literal has
                // one unmatched '(' before it and is skipped, while in setText(x, "A") it is kept.
                const QStringView before = QStringView(masked).mid(from, l.begin - from);
                if (before.count(QLatin1Char('(')) != before.count(QLatin1Char(')')))
                    continue;
            }
            texts << l.text;
        }
        return texts;
    }
};

// The spans of the arguments of each call of a function matched by `callee` (a pattern
// that ends with the opening bracket).
QList<std::pair<qsizetype, qsizetype>> callArguments(const Source& source,
                                                     const QRegularExpression& callee)
{
    // Each match ends at the '('. The span runs from just after it up to the index of the matching
    // closer, which is excluded. Matching on the masked text keeps calls written inside literals
    // or comments out.
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const QRegularExpressionMatch& m : callee.globalMatch(source.masked)) {
        const qsizetype open = m.capturedEnd() - 1;
        spans.append({open + 1, source.closing(open)});
    }
    return spans;
}

// A text counts only if it has an ASCII letter, so "%1", ":" and "" are dropped.
bool isText(const QString& text)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    return text.contains(letter);
}

// The first place a text is found is the one kept; later finds of the same text change nothing.
void add(Texts& texts, const QString& text, const QString& where)
{
    if (isText(text) && !texts.contains(text))
        texts.insert(text, where);
}

// Sorting makes the scan order, and so the place recorded for a text found in several files, the
// same on every run.
QStringList sourceFiles(const QStringList& folders)
{
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

} // namespace

// The name of the last property or attribute element is remembered and applied to the next string
// element. So <property name="text"><string>OK</string></property> yields "OK", while a toolTip
// string is skipped. A file that cannot be opened gives no texts.
Texts templateTexts(const QString& uiFile)
{
    Texts texts;
    QFile file(uiFile);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QString property;
    const QStringList shown{QStringLiteral("text"), QStringLiteral("title"),
                            QStringLiteral("windowTitle")};
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("property") || xml.name() == QLatin1String("attribute")) {
            property = xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.name() == QLatin1String("string")) {
            const bool untranslated =
                xml.attributes().value(QLatin1String("notr")) == QLatin1String("true");
            const QString text = xml.readElementText();
            if (shown.contains(property) && !untranslated)
                add(texts, text, QFileInfo(uiFile).fileName());
            // Clearing means a later string with no property or attribute element of its own
            // before it is not counted.
            property.clear();
        }
    }
    return texts;
}

Texts codeTexts(const QStringList& folders)
{
    // The word boundary lets obj.translate( match but keeps a name that merely ends in "translate"
    // out.
    static const QRegularExpression lookUp(QStringLiteral("\\b(?:Translate|translate)\\s*\\("));
    static const QRegularExpression messageBox(QStringLiteral("\\bGwMessageBox::show\\s*\\("));
    static const QRegularExpression marker(QStringLiteral("\\bGW_TEXT\\s*\\("));
    // Names of the form k followed by a capital letter, such as kNames.
    static const QRegularExpression constant(QStringLiteral("\\bk[A-Z]\\w*"));

    Texts texts;
    QList<std::pair<QString, Source>> sources;
    for (const QString& path : sourceFiles(folders))
        sources.append({QDir(folders.value(0)).relativeFilePath(path), Source(readText(path))});

    QSet<QString> constants; // named inside a look-up: their literals are texts too
    // Every literal in the span is added, and every constant named in it is recorded, even one
    // used only as part of an expression such as kNames[0].
    const auto lookedUp = [&](const QString& name, const Source& source, qsizetype from,
                              qsizetype to) {
        for (const QString& text : source.literalsIn(from, to))
            add(texts, text, name);
        for (const QRegularExpressionMatch& m :
             constant.globalMatch(QStringView(source.masked).mid(from, to - from)))
            constants.insert(m.captured());
    };
    for (const auto& [name, source] : sources) {
        for (const auto& [from, to] : callArguments(source, lookUp))
            lookedUp(name, source, from, to);
        // Only the message box's first argument is read: the span ends at the first top-level
        // comma, so "Told" is taken and the caption after it is not.
        for (const auto& [from, to] : callArguments(source, messageBox))
            lookedUp(name, source, from, source.expressionEnd(from, QStringLiteral(",")));
        // Marked texts contribute their literals only; constants inside the marker are not
        // followed.
        for (const auto& [from, to] : callArguments(source, marker))
            for (const QString& text : source.literalsIn(from, to))
                add(texts, text, name);
    }
    // This runs after every file is scanned, so a constant is found wherever it is defined. For
    // kNames, the pattern matches "kNames[] =". The literals up to the next top-level ';', "Alpha"
    // and "Beta", are then recorded as "sample.cpp:kNames".
    for (const QString& name : std::as_const(constants)) {
        const QRegularExpression definition(
            QStringLiteral("\\b%1\\b\\s*(?:\\[[^\\]]*\\])?\\s*=").arg(name));
        for (const auto& [file, source] : sources)
            for (const QRegularExpressionMatch& m : definition.globalMatch(source.masked)) {
                // The initializer ends at a top-level ';', so the braces of an array initializer
                // are crossed whole.
                const qsizetype end = source.expressionEnd(m.capturedEnd(), QStringLiteral(";"));
                for (const QString& text : source.literalsIn(m.capturedEnd(), end))
                    add(texts, text, file + QLatin1Char(':') + name);
            }
    }
    return texts;
}

Texts engineTexts(const QString& engineFolder, QStringList* siteData)
{
    using namespace gwserver;
    Texts texts;
    // Lists are '|'-joined and empty pieces are dropped, so "A|B||C" gives A, B and C.
    const auto split = [](const QByteArray& joined) {
        return QString::fromUtf8(joined).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    };
    for (const CVariableDef& v : CUpsSimulation::definitions()) {
        add(texts, QString::fromUtf8(v.name), QStringLiteral("engine variable"));
        // A choice variable keeps its choices in its units field.
        if (v.kind == kChoice)
            for (const QString& choice : split(v.units))
                add(texts, choice, QStringLiteral("engine variable ") + QString::fromUtf8(v.name));
    }
    for (const CEventDef& e : CUpsSimulation::defaultEvents()) {
        add(texts, QString::fromUtf8(e.setMessage), QStringLiteral("engine event"));
        add(texts, QString::fromUtf8(e.clearedMessage), QStringLiteral("engine event"));
    }
    const CUpsSimulation simulation;
    QStringList outlets;
    for (const COutlet& o : simulation.outlets())
        outlets << QString::fromUtf8(o.id + ' ' + o.name) << QString::fromUtf8(o.name);
    // The caller may pass null when it needs no outlet list.
    if (siteData)
        *siteData = outlets;
    const CCommandCatalog catalog(simulation, QDate::currentDate());
    for (const CCommandDef& c : catalog.commands()) {
        const QString command = QString::fromUtf8(c.name);
        add(texts, command, QStringLiteral("engine command"));
        for (const CCommandParam& p : c.params) {
            add(texts, QString::fromUtf8(p.description),
                QStringLiteral("engine command ") + command);
            for (const QString& choice : split(p.choices))
                if (!outlets.contains(choice))
                    add(texts, choice, QStringLiteral("engine command ") + command);
        }
    }
    // The texts a text variable takes, as the simulation and the UPS server's mapping set
    // them: the literals given whole to the setter.
    static const QRegularExpression setter(QStringLiteral("\\b(?:setText|texts\\.insert)\\s*\\("));
    // With topLevelOnly, only literals passed directly to the setter count, not those inside a
    // nested call. Each text is recorded under its file's name only.
    for (const QString& path : sourceFiles({engineFolder})) {
        const Source source(readText(path));
        for (const auto& [from, to] : callArguments(source, setter))
            for (const QString& text : source.literalsIn(from, to, true))
                add(texts, text, QFileInfo(path).fileName());
    }
    return texts;
}

} // namespace langtest
