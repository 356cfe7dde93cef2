/*
 * Fetches a page over WinHTTP on a detached worker thread and hands the result back to the thread
 * that asked for it. StartFetch captures a poster for the calling thread, copies the URI, host
 * rules, cancel flag and callback into the worker, and runs FetchNow there. FetchNow follows
 * redirects itself, maps each hop's host through the rules, and reads the body until the data
 * ends, the cap is reached or cancellation is seen. Every failure becomes a FetchResult with
 * answered false and a web error status taken from the WinHTTP error. The shared cancel flag is
 * checked by the worker and once more just before the callback runs.
 */
#include "engine/builtin/http_fetch.h"

#include <windows.h>
#include <winhttp.h>

#include <system_error>
#include <thread>

#include "base/dispatcher.h"
#include "base/handles.h"
#include "base/journal.h"
#include "base/uri.h"
#include "base/web_error_status.h"

namespace {

// The loop makes the first request plus up to this many redirects, so at most 21 requests before a
// redirect failure is reported.
constexpr int kMaxRedirects = 20;
// A page larger than this is cut: enough for any page this engine can show.
constexpr size_t kMaxBody = 64u << 20;
// Milliseconds, in WinHttpSetTimeouts order: resolve, connect, send, receive.
constexpr int kResolveTimeout = 15000, kConnectTimeout = 15000, kSendTimeout = 30000, kReceiveTimeout = 30000;


// Builds the unanswered result for a WinHTTP or Win32 error code and journals it; every other
// field keeps its default, so status and body stay empty.
FetchResult Failure(unsigned long error) {
  FetchResult result;
  result.webErrorStatus = WebErrorStatusForWinHttpError(error);
  Journalf("engine: fetch failed, WinHTTP error %lu, web error status %d", error, result.webErrorStatus);
  return result;
}

// Two calls: the first, with no buffer, only learns the size in bytes and must fail with
// ERROR_INSUFFICIENT_BUFFER; a missing header or any other error gives an empty string. The second
// fills a buffer with one spare character, then trims it to the byte count returned, in wide
// characters.
std::wstring QueryText(HINTERNET request, DWORD info) {
  DWORD bytes = 0;
  WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::wstring();
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, &text[0], &bytes, WINHTTP_NO_HEADER_INDEX)) {
    return std::wstring();
  }
  text.resize(bytes / sizeof(wchar_t));
  return text;
}

// Only these five statuses are followed; any other status, 300 and 304 included, is returned as an
// answer.
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The fetch itself, on the worker thread.
FetchResult FetchNow(const std::wstring& uri, const std::vector<HostRule>& rules, const CancelFlag& cancel) {
  // With no proxy, requests go straight to the mapped host.
  InternetHandle session(WinHttpOpen(L"Mozilla/5.0 (Windows NT 10.0) WebView2StandIn", WINHTTP_ACCESS_TYPE_NO_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Failure(GetLastError());
  WinHttpSetTimeouts(session.get(), kResolveTimeout, kConnectTimeout, kSendTimeout, kReceiveTimeout);
  // Redirects are followed here, not by WinHTTP, so each hop goes through the host mapping.
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);

  // Holds the URI of the hop in progress; redirects replace it, and it becomes finalUri when an
  // answer arrives.
  std::wstring current = uri;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    // Checked before each hop, so an abandoned fetch sends no further request.
    if (cancel->load()) return Failure(ERROR_WINHTTP_OPERATION_CANCELLED);
    HttpUri parts;
    if (!SplitHttpUri(current, parts)) return Failure(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
    // The rules decide the host and port actually connected to; a host they mark notFound fails as
    // an unresolved name.
    const HostTarget target = MapHost(rules, parts.host, parts.port);
    if (target.notFound) return Failure(ERROR_WINHTTP_NAME_NOT_RESOLVED);
    std::wstring targetHost = target.host;
    // A bracketed literal such as [::1] loses its brackets before WinHttpConnect; the size test
    // requires at least one character between them.
    if (targetHost.size() > 2 && targetHost.front() == L'[' && targetHost.back() == L']') {
      targetHost = targetHost.substr(1, targetHost.size() - 2);
    }
    InternetHandle connection(WinHttpConnect(session.get(), targetHost.c_str(), static_cast<INTERNET_PORT>(target.port), 0));
    if (!connection) return Failure(GetLastError());
    InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", parts.pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, parts.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return Failure(GetLastError());
    // Redirects are also disabled on the request, so WinHTTP returns the 3xx response for this
    // loop to handle.
    DWORD disable = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable);
    const bool defaultPort = parts.port == (parts.secure ? 443 : 80);
    // The Host header carries the host from the URI, not the mapped target. The port is added only
    // when it is not the scheme's default: http on 8080 gives "Host: a.test:8080".
    const std::wstring hostHeader = L"Host: " + parts.host + (defaultPort ? L"" : L":" + std::to_wstring(parts.port));
    WinHttpAddRequestHeaders(request.get(), hostHeader.c_str(), static_cast<DWORD>(-1L),
                             WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      return Failure(GetLastError());
    }
    // If the status query fails, status stays 0. That is not a redirect, so it is reported as an
    // answer with status 0.
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    if (IsRedirect(static_cast<int>(status))) {
      const std::wstring location = QueryText(request.get(), WINHTTP_QUERY_LOCATION);
      if (location.empty()) return Failure(ERROR_WINHTTP_REDIRECT_FAILED);
      // A relative Location is resolved against the URI of the hop that returned it.
      current = ResolveUri(current, location);
      continue;
    }
    FetchResult result;
    result.answered = true;
    result.httpStatus = static_cast<int>(status);
    result.finalUri = current;
    result.contentType = QueryText(request.get(), WINHTTP_QUERY_CONTENT_TYPE);
    // The body grows by the amount available, then shrinks back to what was read. The size check
    // comes after each read, so the body may pass kMaxBody by up to one read.
    for (;;) {
      // Cancelling mid-body drops what was read and reports cancellation, not a partial page.
      if (cancel->load()) return Failure(ERROR_WINHTTP_OPERATION_CANCELLED);
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request.get(), &available)) return Failure(GetLastError());
      if (available == 0) break;
      const size_t at = result.body.size();
      result.body.resize(at + available);
      DWORD read = 0;
      if (!WinHttpReadData(request.get(), &result.body[at], available, &read)) return Failure(GetLastError());
      result.body.resize(at + read);
      if (read == 0 || result.body.size() >= kMaxBody) break;
    }
    return result;
  }
  // Reached only when every allowed hop was a redirect.
  return Failure(ERROR_WINHTTP_REDIRECT_FAILED);
}

}  // namespace

void StartFetch(const std::wstring& uri, const std::vector<HostRule>& rules, CancelFlag cancel,
                std::function<void(FetchResult)> done) {
  // Taken on the calling thread, so the result is posted back to it whichever thread finishes the
  // fetch.
  const ThreadPoster poster = PosterForThisThread();
  const auto deliver = [poster, cancel](std::function<void(FetchResult)> done, FetchResult result) {
    // The flag is read again on the starting thread when the posted task runs, so a fetch
    // cancelled after the worker finished still never reaches done.
    poster.Post([cancel, done = std::move(done), result = std::move(result)]() mutable {
      if (!cancel->load()) done(std::move(result));
    });
  };
  // The worker owns copies of everything it touches; the engine may be gone when it ends.
  auto work = [uri, rules, cancel, done, deliver]() { deliver(done, FetchNow(uri, rules, cancel)); };
  try {
    // Nothing joins the thread; it ends once FetchNow returns and the result is posted.
    std::thread(std::move(work)).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the load fails, later, as any other.
    deliver(std::move(done), Failure(ERROR_NOT_ENOUGH_MEMORY));
  }
}
