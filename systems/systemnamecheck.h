#pragma once

#include <QString>

class SystemList;

// What Add System makes of a typed system name: the name to store, or the message that
// refuses it (English; the dialog translates it).
struct SystemNameCheck {
    QString name;
    QString error; // empty when the name is accepted
    bool accepted() const { return error.isEmpty(); }
};

// The rules of a new system name: required, not yet in the list, and a name with a dot is
// a numeric address written back without leading zeros ("010.001.2.30" is "10.1.2.30";
// "192.168.1" is "192.168.0.1"). Each of its four parts may hold only digits with blanks
// around them (none reads 0) and must lie in 0..255, so "10.1.2.3.4" and "10.1.2.3 4" are
// refused rather than stored as another host. A name without a dot is taken as it stands.
SystemNameCheck checkNewSystemName(const QString& typed, const SystemList& list);
