/*
 * Builds the settings to save from a copy of the current ones, so fields the dialog does not show
 * keep their values.
 */
#include "settings/displayoptions.h"

DisplaySettings chosenDisplaySettings(const DisplaySettings& current,
                                      const DisplayOptionsChoice& choice)
{
    DisplaySettings wanted = current;
    // Having no selection, or reselecting the language selected at the opening, leaves the saved
    // language untouched.
    if (choice.language && choice.language != choice.initialLanguage)
        wanted.language = *choice.language;
    // Example: index -1 becomes 0 and index 2 stays 2.
    wanted.dateFormat = choice.dateFormat < 0 ? 0 : choice.dateFormat;
    wanted.use24Hour = choice.use24Hour ? 1 : 0;
    wanted.popupSystemEvents = choice.popupSystemEvents ? 1 : 0;
    wanted.popupThresholdEvents = choice.popupThresholdEvents ? 1 : 0;
    return wanted;
}
