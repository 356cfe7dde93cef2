/*
 * Serves the Chromium engine's Fetch handling of paused requests. It builds the pattern list that
 * decides which requests pause. It recovers a paused request's path and body. It rewrites a
 * request's URL under the host rules, reporting hosts the rules leave unresolvable.
 */
#include "engine/chromium/fetch_requests.h"

#include "base/text.h"
#include "base/uri.h"
#include "engine/chromium/page_scripts.h"

std::wstring PathOf(const std::string& url) {
  HttpUri parts;
  if (!SplitHttpUri(FromUtf8(url), parts)) return std::wstring();
  // Cutting at the first '?' drops the query: "/a/b?x=1" gives "/a/b".
  return parts.pathAndQuery.substr(0, parts.pathAndQuery.find(L'?'));
}

std::string PostDataOf(const Json& request) {
  if (request.Has("postData")) return request["postData"].String();
  std::string body;
  for (const Json& entry : request["postDataEntries"].Items()) {
    std::vector<BYTE> bytes;
    // An entry whose bytes fail to decode is skipped, so the body joins only the decoded entries,
    // in order.
    if (DecodeBase64(entry["bytes"].String(), &bytes)) body.append(bytes.begin(), bytes.end());
  }
  return body;
}

std::string MappedUrl(const std::vector<HostRule>& rules, const std::string& url, bool* notFound) {
  *notFound = false;
  HttpUri parts;
  if (rules.empty() || !SplitHttpUri(FromUtf8(url), parts)) return url;
  const HostTarget target = MapHost(rules, parts.host, parts.port);
  if (target.notFound) {
    *notFound = true;
    return url;
  }
  if (target.host == parts.host && target.port == parts.port) return url;
  const std::wstring fragmentless = (parts.secure ? L"https://" : L"http://") + target.host + L":" +
                                    std::to_wstring(target.port) + parts.pathAndQuery;
  return ToUtf8(fragmentless);
}

Json FetchPatterns(const std::vector<HostRule>& rules) {
  Json patterns = Json::Array();
  patterns.Push(Json::Object({{"urlPattern", "*"}, {"resourceType", "Document"}}));
  patterns.Push(Json::Object({{"urlPattern", std::string("*") + kHostCallPath + "*"}}));
  for (const HostRule& rule : rules) {
    const std::string host = ToUtf8(rule.pattern);
    // Two patterns per rule: one for the host followed directly by a path, one for the host with
    // any explicit port.
    patterns.Push(Json::Object({{"urlPattern", "*://" + host + "/*"}}));
    patterns.Push(Json::Object({{"urlPattern", "*://" + host + ":*"}}));
  }
  return patterns;
}
