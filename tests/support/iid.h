#pragma once

// Interface identifiers from their texts, read by Windows itself rather than by the code under
// test, so that a test does not take the client's or the stand-in's reading on trust.

#include <windows.h>
#include <objbase.h>

#include <string>

// The IID that an identifier text names, as a COM caller passes it; all zeros for no identifier.
inline IID IidOf(const char* interfaceIdText) {
  const std::wstring text(interfaceIdText, interfaceIdText + std::char_traits<char>::length(interfaceIdText));
  IID id;
  return SUCCEEDED(IIDFromString(text.c_str(), &id)) ? id : IID{};
}
