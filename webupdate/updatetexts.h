#pragma once

#include <QString>
#include <QStringList>

// The sentences of a web update, through the language table.
namespace UpdateTexts {

constexpr const char* kCaption = "Web Update";
constexpr const char* kCheckFailed = "Web Update Failed!";

// "<a>, <b> are obsolete.  Do you wish to delete them?" (or the sentence for one file).
QString obsoleteQuestion(const QStringList& fileNames);
// "Removing <file> failed."
QString removeFailed(const QString& fileName);
// "<name> failed to download properly."
QString downloadFailed(const QString& name);
// What the operator must do after the downloads; empty when nothing was updated.
QString closingMessage(const QStringList& updated, const QStringList& run,
                       const QStringList& restart);

} // namespace UpdateTexts
