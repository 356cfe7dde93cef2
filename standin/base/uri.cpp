/*
 * Extracts schemes and authorities, splits authorities into host and port, splits http(s) URIs for
 * requests, and resolves references. ResolveUri works on plain strings. It trims the reference and
 * returns absolute ones as they are. Otherwise it joins the reference to base's origin, path or
 * whole URI, passing paths through RemoveDotSegments.
 */
#include "base/uri.h"

#include <cwctype>
#include <vector>

#include "base/text.h"

namespace {

// "scheme://authority" of base, or empty when base has no authority.
std::wstring Origin(const std::wstring& base) {
  const size_t slashes = base.find(L"://");
  if (slashes == std::wstring::npos) return std::wstring();
  const size_t end = base.find_first_of(L"/?#", slashes + 3);
  return base.substr(0, end);
}

std::wstring WithoutFragment(const std::wstring& uri) { return uri.substr(0, uri.find(L'#')); }

// Collapses "." and ".." segments of an absolute path (query and fragment untouched).
std::wstring RemoveDotSegments(const std::wstring& pathAndMore) {
  const size_t tailAt = pathAndMore.find_first_of(L"?#");
  const std::wstring path = pathAndMore.substr(0, tailAt);
  const std::wstring tail = tailAt == std::wstring::npos ? std::wstring() : pathAndMore.substr(tailAt);
  std::vector<std::wstring> segments;
  // Segments begin after the leading slash, which every path passed here has.
  size_t start = 1;
  bool endsWithSlash = false;
  while (start <= path.size()) {
    size_t slash = path.find(L'/', start);
    if (slash == std::wstring::npos) slash = path.size();
    const std::wstring segment = path.substr(start, slash - start);
    const bool last = slash == path.size();
    // For example, "/a/b/../c" yields "/a/c"; a ".." at the root pops nothing.
    if (segment == L"..") {
      if (!segments.empty()) segments.pop_back();
      // A trailing "." or ".." names a directory, so "/a/b/.." gives "/a/".
      endsWithSlash = true;
    } else if (segment == L".") {
      endsWithSlash = true;
    } else {
      segments.push_back(segment);
      endsWithSlash = false;
    }
    if (last) break;
    start = slash + 1;
  }
  std::wstring result;
  for (const std::wstring& segment : segments) result += L"/" + segment;
  // A path that collapses to nothing, such as "/..", becomes "/".
  if (endsWithSlash || result.empty()) result += L"/";
  return result + tail;
}

}  // namespace

std::wstring SchemeOf(const std::wstring& uri) {
  const size_t colon = uri.find(L':');
  if (colon == std::wstring::npos || colon == 0) return {};
  if (!std::iswalpha(uri[0])) return {};
  for (size_t i = 1; i < colon; ++i) {
    const wchar_t c = uri[i];
    if (!std::iswalnum(c) && c != L'+' && c != L'-' && c != L'.') return {};
  }
  return Lower(uri.substr(0, colon));
}

std::wstring AuthorityOf(const std::wstring& uri) {
  const size_t colon = uri.find(L':');
  if (colon == std::wstring::npos || uri.compare(colon, 3, L"://") != 0) return {};
  const size_t start = colon + 3;
  const size_t end = uri.find_first_of(L"/?#", start);
  return uri.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

bool SplitAuthority(const std::wstring& authority, std::wstring& host, std::wstring& port) {
  port.clear();
  if (!authority.empty() && authority[0] == L'[') {
    const size_t close = authority.find(L']');
    if (close == std::wstring::npos) return false;
    host = authority.substr(1, close - 1);
    // "[::1]" has no port, "[::1]:8080" gives "8080", and "[::1]x" is rejected.
    if (close + 1 == authority.size()) return true;
    if (authority[close + 1] != L':') return false;
    port = authority.substr(close + 2);
    return true;
  }
  const size_t colon = authority.find(L':');
  host = authority.substr(0, colon);
  if (colon != std::wstring::npos) port = authority.substr(colon + 1);
  return true;
}

bool ParsePort(const std::wstring& text, int& port) {
  // Rejecting more than five digits up front also keeps value from overflowing.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

bool SplitHttpUri(const std::wstring& uri, HttpUri& parts) {
  size_t rest;
  if (uri.compare(0, 7, L"http://") == 0 || uri.compare(0, 7, L"HTTP://") == 0) {
    parts.secure = false;
    rest = 7;
  } else if (uri.compare(0, 8, L"https://") == 0 || uri.compare(0, 8, L"HTTPS://") == 0) {
    parts.secure = true;
    rest = 8;
  } else {
    return false;
  }
  size_t end = uri.find_first_of(L"/?#", rest);
  if (end == std::wstring::npos) end = uri.size();
  std::wstring authority = uri.substr(rest, end - rest);
  // Userinfo up to the last '@' is dropped: "user@host:81" leaves "host:81".
  const size_t at = authority.rfind(L'@');
  if (at != std::wstring::npos) authority = authority.substr(at + 1);
  std::wstring port;
  if (!SplitAuthority(authority, parts.host, port)) return false;
  if (parts.host.empty()) return false;
  parts.port = parts.secure ? 443 : 80;
  if (!port.empty() && !ParsePort(port, parts.port)) return false;
  std::wstring path = WithoutFragment(uri.substr(end));
  if (path.empty() || path[0] != L'/') path = L"/" + path;
  parts.pathAndQuery = path;
  return true;
}

std::wstring ResolveUri(const std::wstring& base, const std::wstring& reference) {
  size_t first = 0, last = reference.size();
  while (first < last && std::iswspace(reference[first])) ++first;
  while (last > first && std::iswspace(reference[last - 1])) --last;
  const std::wstring ref = reference.substr(first, last - first);
  if (!SchemeOf(ref).empty()) return ref;
  if (ref.empty()) return WithoutFragment(base);
  if (ref[0] == L'#') return WithoutFragment(base) + ref;
  const std::wstring origin = Origin(base);
  // A base without "://", such as "about:blank", cannot anchor a relative reference, so the
  // reference comes back unchanged.
  if (origin.empty()) return ref;
  if (ref.compare(0, 2, L"//") == 0) return base.substr(0, base.find(L':') + 1) + ref;
  if (ref[0] == L'/') return origin + RemoveDotSegments(ref);
  const std::wstring basePath = base.substr(origin.size());
  const size_t pathEnd = basePath.find_first_of(L"?#");
  const std::wstring path = basePath.substr(0, pathEnd);
  if (ref[0] == L'?') return origin + (path.empty() ? L"/" : path) + ref;
  const size_t slash = path.rfind(L'/');
  const std::wstring directory = slash == std::wstring::npos ? L"/" : path.substr(0, slash + 1);
  return origin + RemoveDotSegments(directory + ref);
}
