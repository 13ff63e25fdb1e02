/*
 * Builds the texts of a web update through Translate; each fixed phrase is translated on its own,
 * and names are joined around it with ", " or line breaks. closingMessage has an update part with
 * one name per line, then an instruction part with a run line and a restart line, each line left
 * out when its list is empty.
 */
#include "webupdate/updatetexts.h"

#include "shell/languagetable.h"

namespace UpdateTexts {

namespace {

QString actionLine(const char* verb, const QStringList& names)
{
    if (names.isEmpty())
        return {};
    return QStringLiteral("%1 %2\n").arg(Translate(verb), names.join(QStringLiteral(", ")));
}

} // namespace

QString obsoleteQuestion(const QStringList& fileNames)
{
    // One file takes the singular sentence, any other count the plural one.
    const char* sentence = fileNames.size() == 1
                               ? GW_TEXT("is obsolete.  Do you wish to delete it?")
                               : GW_TEXT("are obsolete.  Do you wish to delete them?");
    return fileNames.join(QStringLiteral(", ")) + QLatin1Char(' ') + Translate(sentence);
}

QString removeFailed(const QString& fileName)
{
    return Translate("Removing") + QLatin1Char(' ') + fileName + QLatin1Char(' ') +
           Translate("failed.");
}

QString downloadFailed(const QString& name)
{
    return name + QLatin1Char(' ') + Translate("failed to download properly.");
}

QString closingMessage(const QStringList& updated, const QStringList& run,
                       const QStringList& restart)
{
    QString message;
    if (!updated.isEmpty())
        message = QStringLiteral("%1:\n%2\n")
                      .arg(Translate("You have chosen to update"), updated.join(QLatin1Char('\n')));
    // Updated ["A"], run empty and restart ["A"] gives "You have chosen to update:\nA\nTo apply
    // these updates, you must:\nrestart A\n".
    if (!run.isEmpty() || !restart.isEmpty())
        message += Translate("To apply these updates, you must") + QStringLiteral(":\n") +
                   actionLine(GW_TEXT("run"), run) + actionLine(GW_TEXT("restart"), restart);
    return message;
}

} // namespace UpdateTexts
