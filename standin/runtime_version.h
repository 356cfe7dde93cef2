#pragma once

// The browser version the stand-in reports, as the runtime of the declared SDK would: in its
// answers, in the installed runtime's version resource, and as that runtime's folder name.
// Plain macros, so that the resource compiler and CMake read them too.

#define STANDIN_RUNTIME_VERSION_PARTS 138, 0, 3351, 48
#define STANDIN_RUNTIME_VERSION_TEXT "138.0.3351.48"
