#pragma once

// The Fetch domain's side of the Chromium engine: which requests pause, and what a paused
// request asks for and where it really goes under the host rules.

#include <string>
#include <vector>

#include "engine/host_rules.h"
#include "engine/json.h"

// The Fetch patterns: every document (to see the page's own navigations), the host-object
// requests, and everything on a mapped host.
Json FetchPatterns(const std::vector<HostRule>& rules);

// The path of an http(s) URL, without its query; empty for any other URL.
std::wstring PathOf(const std::string& url);

// The body of a paused request: postData, or the bytes of its postDataEntries.
std::string PostDataOf(const Json& request);

// Where a request to url really goes under the host rules, without its fragment; url itself when
// no rule applies. notFound is set for a host the rules make unresolvable.
std::string MappedUrl(const std::vector<HostRule>& rules, const std::string& url, bool* notFound);
