#pragma once

#include "shell/captionrule.h"

// What captions say about the system, as the session and the process's engine link hold
// it now; every window with a system caption reads it here.
CaptionFacts currentCaptionFacts();
