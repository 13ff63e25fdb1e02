#include "datefmt/namedformats.h"

namespace {

const QString kMediumDate = QStringLiteral("dd-mmm-yy");

QString replaceWord(QString text, QLatin1StringView name, const QString& by)
{
    text.replace(name, by, Qt::CaseInsensitive);
    text.truncate(kMaxExpandedPattern);
    return text;
}

QString replaceRun(const QString& text, char16_t letter, qsizetype count, const QString& by)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + 1;
        while (end < text.size() && text[end] == text[i])
            ++end;
        if (text[i].toLower() == QChar(letter) && end - i == count)
            out += by;
        else
            out += QStringView(text).mid(i, end - i);
        i = end;
    }
    out.truncate(kMaxExpandedPattern);
    return out;
}

} // namespace

QString expandNamedFormats(QStringView pattern, const QString& shortDate, const QString& longDate)
{
    QString text = pattern.left(kMaxExpandedPattern).toString();
    text = replaceWord(text, QLatin1StringView("short date"), shortDate);
    text = replaceRun(text, u'd', 6, longDate);
    text = replaceRun(text, u'd', 5, shortDate);
    text = replaceRun(text, u'c', 1, shortDate);
    text = replaceWord(text, QLatin1StringView("long date"), longDate);
    text = replaceWord(text, QLatin1StringView("medium date"), kMediumDate);
    return replaceWord(text, QLatin1StringView("general date"), shortDate);
}
