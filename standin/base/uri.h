#pragma once

// Just enough of URI handling for the stand-in: the scheme and authority of a URI, splitting an
// http(s) URI for a request, and resolving a link against the page's URI.

#include <string>

struct HttpUri {
  bool secure = false;
  std::wstring host;          // without brackets for an IPv6 literal
  int port = 0;               // the scheme's default when the URI names none
  std::wstring pathAndQuery;  // at least "/", never the fragment
};

// The scheme in lower case; empty when the text does not begin with one.
std::wstring SchemeOf(const std::wstring& uri);

// The authority of scheme://authority/...; empty when there is none.
std::wstring AuthorityOf(const std::wstring& uri);

// "host", "host:port", "[v6]" or "[v6]:port": the host (without brackets) and the port as written,
// empty when there is none. False for an unclosed bracket or anything but ":port" after it.
bool SplitAuthority(const std::wstring& authority, std::wstring& host, std::wstring& port);

// A port number as a URI or a host rule writes it: 1 to 65535 in decimal digits only.
bool ParsePort(const std::wstring& text, int& port);

// False when uri is no absolute http:// or https:// URI with a host.
bool SplitHttpUri(const std::wstring& uri, HttpUri& parts);

// reference resolved against base as browsers resolve hrefs; a reference with a scheme of its own
// (https:, mailto:, javascript:) comes back unchanged.
std::wstring ResolveUri(const std::wstring& base, const std::wstring& reference);
