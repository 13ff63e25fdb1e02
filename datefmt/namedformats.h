#pragma once

#include "datefmt/datepattern.h"

#include <QString>
#include <QStringView>

// Replaces the named formats of a caller's pattern, in this order: "short date",
// "dddddd", "ddddd", "c", "long date", "medium date", "general date". The worded names
// match anywhere, in any case; the lettered ones match a whole run of that letter (so a
// "c" inside a word is a short date, while eight d's stay a run of eight). "short date",
// "ddddd", "c" and "general date" become the short date pattern, "long date" and
// "dddddd" the long date pattern, "medium date" "dd-mmm-yy". A pattern put in is cut into
// tokens by itself, with its quoted literals, and no later name is looked for inside it.
// The pattern is read up to kMaxExpandedPattern characters, and so much is kept of the
// outcome.
constexpr qsizetype kMaxExpandedPattern = 251;

DatePattern expandNamedFormats(QStringView pattern, const QString& shortDate,
                               const QString& longDate);
