#pragma once

// The site as the client's browser reaches it in these tests: pages on a loopback server, under
// the site's host name.

#include <windows.h>

#include <string>

#include "support/loopback_server.h"

// A page of the site, never cached, so that every visit asks the server again; answered after
// the delay, and with `later` from the second request on when that is not empty.
Route SitePage(std::string html, DWORD delayMilliseconds = 0, std::string later = std::string());

// The browser argument that maps the site's host name to the server.
std::wstring SiteHostRule(const LoopbackServer& server);
