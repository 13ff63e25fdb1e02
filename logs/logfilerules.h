#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// The engine names its log files after the first day they hold: eight digits YYYYMMDD,
// a "." and an extension. A daily file holds its day, a file of the 1st may be a
// monthly one and a file of a Monday a weekly one, so those are fetched for any range
// their period overlaps.
namespace logfiles {

// Days travel as whole numbers YYYYMMDD.
int dayKey(const QDate& date);
QDate keyDate(int key); // invalid for a number that is no day

// The stem (the name up to its first ".") as a day number: exactly eight decimal
// digits with a day part of at most 31, else nothing.
std::optional<int> stemKey(QStringView stem);

// Whether a file whose stem is this can hold days of firstDay..lastDay.
bool acceptFile(QStringView stem, int firstDay, int lastDay);

// A name the console may turn into a path of its temp folder: a stem, one ".", and an
// extension of letters and digits only (nothing that climbs out of the folder).
bool isSafeFileName(QStringView name);
bool hasExtension(QStringView name);

} // namespace logfiles
