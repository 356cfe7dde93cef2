/*
 * Builds the site's routes on top of HtmlRoute and gives the browser argument that points the
 * site's host at the loopback server.
 */
#include "e2e/driver/loopback_site.h"

#include <utility>

Route SitePage(std::string html, DWORD delayMilliseconds, std::string later) {
  Route route = HtmlRoute(std::move(html));
  route.headers += "Cache-Control: no-store\r\n";
  route.delayMilliseconds = delayMilliseconds;
  route.laterBody = std::move(later);
  return route;
}

std::wstring SiteHostRule(const LoopbackServer& server) { return server.HostRule("cuixiao.club"); }
