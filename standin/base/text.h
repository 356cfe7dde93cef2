#pragma once

// The stand-in's text helpers: UTF-8, ASCII lower case, base64.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 and UTF-16 both ways; invalid sequences become U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// ASCII letters in lower case, the rest untouched: protocol names, schemes, host names and header
// names compare that way, whatever the C library's locale.
std::string Lower(std::string text);
std::wstring Lower(std::wstring text);

// Standard base64 with padding, as the DevTools protocol carries binary data. The decoder takes
// no whitespace and no missing padding; false (and *bytes untouched) on anything else.
bool DecodeBase64(std::string_view text, std::vector<BYTE>* bytes);
std::string EncodeBase64(const void* data, size_t size);
