/*
 * Lists the languages the operator can choose, English first and then each language file of the
 * table's directory, and fills a combo box or a list widget with them. Each item carries its
 * language code as a number (LanguageTable::codeNumber) as item data, and the item of the table's
 * current code is made current.
 */
#include "shell/languagelist.h"

#include "shell/languagetable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

QString displayNameOf(const QString& path, const QString& code, const LanguageTable& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return code;
    // Only the first line names the language; a leading UTF-8 byte-order mark and the line end are
    // dropped before the line is split at its first "=".
    QByteArray first = file.readLine(4096);
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    const int eq = first.indexOf('=');
    // The key is matched case-insensitively but not trimmed: "language=Deutsch" gives
    // Translate("Deutsch"), while "Language = Deutsch" falls back to the code.
    if (eq < 0 ||
        QString::fromUtf8(first.left(eq)).compare(QLatin1String("Language"), Qt::CaseInsensitive) !=
            0)
        return code;
    return table.translate(QString::fromUtf8(first.mid(eq + 1)));
}

} // namespace

QList<LanguageChoice> availableLanguages(const LanguageTable& table)
{
    QList<LanguageChoice> choices;
    choices.append({table.translate(QStringLiteral("English")), QStringLiteral("EN"),
                    table.code() == QLatin1String("EN")});
    const QDir dir(table.directory());
    const QStringList files = dir.entryList(
        {QStringLiteral("*.lng")},
        QDir::Files | QDir::Readable | QDir::System | QDir::CaseSensitive, QDir::Name);
    for (const QString& name : files) {
        // Only names like "DE.lng" count; "ABC.lng" has no "." at index 2 and is skipped.
        if (name.size() < 3 || name[2] != QLatin1Char('.'))
            continue;
        const QString code = name.left(2);
        choices.append(
            {displayNameOf(dir.filePath(name), code, table), code, code == table.code()});
    }
    return choices;
}

void fillLanguageList(QComboBox* box, const LanguageTable& table)
{
    for (const LanguageChoice& choice : availableLanguages(table)) {
        box->addItem(choice.displayName);
        // For "DE" the data is 68 * 65536 + 69 = 4456517.
        box->setItemData(box->count() - 1, LanguageTable::codeNumber(choice.code));
        if (choice.selected)
            box->setCurrentIndex(box->count() - 1);
    }
}

void fillLanguageList(QListWidget* list, const LanguageTable& table)
{
    for (const LanguageChoice& choice : availableLanguages(table)) {
        auto* item = new QListWidgetItem(choice.displayName, list);
        item->setData(Qt::UserRole, LanguageTable::codeNumber(choice.code));
        if (choice.selected)
            list->setCurrentItem(item);
    }
}
