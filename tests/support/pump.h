#pragma once

// The thread's message loop, run by a test while it waits for what arrives through it.

#include <windows.h>

#include <functional>

// Dispatches this thread's messages until done() holds or the time is up; answers done().
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 10000);

// Runs the loop for a while, for "nothing more arrives".
void PumpFor(DWORD milliseconds);
