#pragma once

#include "shell/consolesettings.h"

#include <QString>

#include <optional>

// What "Display Options" shows and what its OK chooses.
struct DisplayOptionsChoice {
    // The language selected now and when the dialog opened; none when nothing is.
    std::optional<QString> language;
    std::optional<QString> initialLanguage;
    int dateFormat = -1; // the combo's index, -1 with none selected
    bool use24Hour = true;
    // The hidden check boxes carry the pop-up flags.
    bool popupSystemEvents = false;
    bool popupThresholdEvents = false;
};

// The display settings to save: the current ones with the choice applied. The language
// changes only when one is selected and it is not the one selected at the opening; no
// date format selected counts as the first.
DisplaySettings chosenDisplaySettings(const DisplaySettings& current,
                                      const DisplayOptionsChoice& choice);
