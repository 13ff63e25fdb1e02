#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Reads the comma-separated fields of a message's rest, left to right. A field is the
// text up to the next ","; the last field of a message has no "," after it and is
// only reachable through rest() or field(LastMayEnd).
class FieldReader {
public:
    explicit FieldReader(QStringView rest) : m_rest(rest) {}

    enum Ending { CommaRequired, LastMayEnd };

    // The next field. With CommaRequired a field not followed by "," is missing (the
    // reader is left where it was); with LastMayEnd a non-empty remainder is the field,
    // and once the remainder has been taken every further field is missing.
    std::optional<QString> field(Ending ending = CommaRequired);
    // The same field as a view into the rest, which must outlive it.
    std::optional<QStringView> view(Ending ending = CommaRequired);
    // A field read as a decimal integer: leading digits, 0 when there are none.
    std::optional<int> number(Ending ending = CommaRequired);

    bool atEnd() const { return m_exhausted || m_rest.isEmpty(); }
    // The last field has been taken as the remainder.
    bool tookLast() const { return m_exhausted; }
    QString rest() const { return m_rest.toString(); }

private:
    QStringView m_rest;
    bool m_exhausted = false;
};
