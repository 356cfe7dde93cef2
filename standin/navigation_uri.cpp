/*
 * Sorts a URI string into the kinds that navigation acts on, and derives a web page's favicon
 * address from it.
 */
#include "navigation_uri.h"

#include "base/text.h"
#include "base/uri.h"

UriKind KindOfUri(const std::wstring& uri) {
  for (wchar_t c : uri) {
    if (c <= L' ') return UriKind::kMalformed;
  }
  const std::wstring scheme = SchemeOf(uri);
  if (scheme.empty()) return UriKind::kMalformed;
  if (scheme == L"http" || scheme == L"https") {
    const std::wstring authority = AuthorityOf(uri);
    const size_t at = authority.rfind(L'@');
    const std::wstring hostAndPort = at == std::wstring::npos ? authority : authority.substr(at + 1);
    if (hostAndPort.empty() || hostAndPort[0] == L':') return UriKind::kMalformed;
    return UriKind::kWeb;
  }
  if (scheme == L"about") return Lower(uri) == L"about:blank" ? UriKind::kAboutBlank : UriKind::kOther;
  return UriKind::kOther;
}

std::wstring FaviconUriOf(const std::wstring& uri) {
  if (KindOfUri(uri) != UriKind::kWeb) return {};
  const std::wstring scheme = SchemeOf(uri);
  return scheme + L"://" + AuthorityOf(uri) + L"/favicon.ico";
}
