#pragma once

#include <QString>

// The toolkit's settings file "QXTools.ini".
struct CToolSettings {
    int bitmapDraw = 1;      // [Draw] BitmapDraw: buffered painting
    int boost = 0;           // [cfg] Boost: raise the painting thread's priority while painting
    int thread = 1;          // [cfg] Thread: run the paint watchdog
    int refreshTimer = 1400; // [cfg] RefreshTimer: watchdog period in milliseconds
    int showName = 1;        // [Values] ShowName

    // Missing file or keys give the defaults.
    static CToolSettings Read(const QString& path);
    // <root>/ini/QXTools.ini for a library in <root>/console (the shared settings folder
    // of an installed layout).
    static QString DefaultPath();
    // A file the user's own programs write beside the toolkit's settings: in the same
    // folder in a build's tree, in the user's settings folder in an installed layout.
    static QString UserFilePath(const QString& name);
};
