#pragma once

#include "shell/gwmessagebox.h"

#include <QStringList>

namespace gwtest {

// The texts of the message boxes shown while answers were scripted, in order.
inline QStringList shownBoxTexts()
{
    QStringList texts;
    for (const auto& box : GwMessageBox::Script::shown())
        texts << box.text;
    return texts;
}

} // namespace gwtest
