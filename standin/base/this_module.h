#pragma once

// The module the stand-in's code is in: its DLL, or a test exe that links the stand-in's
// libraries. Window classes are registered as that module's, so that two copies in one process
// never share one procedure.

#include <windows.h>

HINSTANCE ThisModule();
