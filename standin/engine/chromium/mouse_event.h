#pragma once

// Mouse and wheel input as the Input domain takes it: Input.dispatchMouseEvent's parameters.

#include "engine/json.h"
#include "engine/page_engine.h"

// For a press, release, move or wheel turn: a press and a release count as one click, the wheel
// turns away from the user as Chromium's negative deltaY.
Json MouseEventParams(const PageInput& input);
