#pragma once

// The "every text shows whole" check of one window in one language, for any test of the
// screen checks: the English run (tst_screenfit.cpp) and a language file's run, e.g.
//
//     TEST_P(GermanFit, EveryTextShowsWhole)
//     {
//         ASSERT_TRUE(gwtest::useLanguage(QStringLiteral("DE")));
//         for (const QString& failure : gwtest::fitFailures(GetParam()))
//             ADD_FAILURE() << failure.toStdString();
//     }
//
// over gwtest::screens() (or any list of Screen rows), at the scale the process runs at.
#include "tests/screens/screentable.h"

#include <QString>
#include <QStringList>

namespace gwtest {

// Makes a language current for the windows made from now on: "EN" is the console's own
// English, any other code the language file <code>.lng of the installation's language
// folder. False when that file cannot be read.
bool useLanguage(const QString& code);

// The window made, translated into the current language and shown: each text it cuts
// ("<window>: control <id> cuts "<text>" (needs N px, has M)") and a caption wider than a
// dialog. Empty when everything shows whole.
QStringList fitFailures(const Screen& screen);

} // namespace gwtest
