#pragma once

#include <QString>

// What a window's caption says about the system: the window's own text up to its first
// " - ", then the UPS and where it is, and the state of the link.
struct CaptionFacts {
    QString upsName;
    QString systemName;
    bool socketMode = true;
    bool connected = false; // a socket to the engine exists (socket mode)
    bool registered = false;
    int registrationRetries = 0;
    bool monitorOnly = false;
};

QString captionFor(const QString& windowText, const CaptionFacts& facts);
