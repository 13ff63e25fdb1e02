#pragma once

// The English texts the console can look up in a language file, collected where they
// are written:
// - the dialog templates: every text, title and caption not marked notr="true";
// - the console's code: the literal texts inside a look-up (Translate, a presentation's
//   translate, the text of the message box, which looks its text up itself), the
//   constants such a look-up names, and every text marked GW_TEXT (one that reaches the
//   look-up later, through a table, a variable or a function's result);
// - the engine stand-in: the names and choices of its variables, the texts of its
//   events, the names, parameter descriptions and choices of its commands, and the
//   texts its text variables take.
// Each text keeps where it was found, for the messages of the coverage check.
#include <QMap>
#include <QString>
#include <QStringList>

namespace langtest {

using Texts = QMap<QString, QString>; // text -> where it was found

// The texts of one dialog template.
Texts templateTexts(const QString& uiFile);

// The texts of the console's code: every .cpp and .h below the folders given.
Texts codeTexts(const QStringList& folders);

// The engine stand-in's texts; `siteData` receives its outlets' names (the site's own
// words, never translated).
Texts engineTexts(const QString& engineFolder, QStringList* siteData);

} // namespace langtest
