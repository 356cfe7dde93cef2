/*
 * Serves canned HTTP answers on 127.0.0.1. The constructor starts Run on a thread of its own, but
 * only when the listener is listening. Run takes one connection at a time and hands it to Answer.
 * Answer reads the request head, then logs it and picks its route under mutex_, then writes one
 * response and closes its side. Serve, Requests and Count take the same mutex, so a test may
 * change routes and read the log while the server thread answers. The destructor sets stopping_
 * and closes the listener before it joins, which is what wakes an Accept that waits without limit.
 */
#include "support/loopback_server.h"

#include <cctype>
#include <utility>

namespace {

std::string WithoutQuery(const std::string& path) { return path.substr(0, path.find('?')); }

// Starts after the first CRLF, so the request line is skipped, and stops at the blank line. Names
// are lowercased before comparing, and leading spaces of the value are dropped. Example: "GET /
// HTTP/1.1\r\nHost: a.test\r\n\r\n" gives the key "host" and the value "a.test". Empty when the
// header is absent.
std::string HeaderValue(const std::string& head, const std::string& lowerCaseName) {
  size_t line = head.find("\r\n");
  while (line != std::string::npos) {
    const size_t start = line + 2;
    const size_t end = head.find("\r\n", start);
    // An empty line (end == start) is the blank line that ends the head; a line with no CRLF after
    // it is never read.
    if (end == std::string::npos || end == start) break;
    const std::string header = head.substr(start, end - start);
    const size_t colon = header.find(':');
    if (colon != std::string::npos) {
      std::string key = header.substr(0, colon);
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == lowerCaseName) {
        size_t value = colon + 1;
        while (value < header.size() && header[value] == ' ') ++value;
        return header.substr(value);
      }
    }
    // The next header starts after the CRLF that ends this one.
    line = end;
  }
  return {};
}

// The phrase for the status line; any status not listed still gets a well-formed line with
// "Status".
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

Route HtmlRoute(std::string html) {
  Route route;
  route.headers = "Content-Type: text/html; charset=utf-8\r\n";
  route.body = std::move(html);
  return route;
}

LoopbackServer::LoopbackServer(Routes routes, DWORD silentLimit)
    : silentLimit_(silentLimit), routes_(std::move(routes)) {
  // Without a listening socket no thread starts, and the destructor then has nothing to join.
  if (listener_.listening()) thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
  // stopping_ is set first so that Run leaves its loop, and Close makes a blocked Accept return
  // INVALID_SOCKET; only then can join finish.
  stopping_ = true;
  listener_.Close();
  if (thread_.joinable()) thread_.join();
}

void LoopbackServer::Serve(const std::string& path, Route route) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(route);
}

std::wstring LoopbackServer::Uri(const std::string& path) const {
  // The path is widened one char at a time, so only ASCII paths come out unchanged.
  return L"http://127.0.0.1:" + std::to_wstring(port()) + std::wstring(path.begin(), path.end());
}

std::wstring LoopbackServer::HostRule(const std::string& host) const {
  return L"--host-resolver-rules=\"MAP " + std::wstring(host.begin(), host.end()) + L" 127.0.0.1:" +
         std::to_wstring(port()) + L"\"";
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> LoopbackServer::Paths() const {
  std::vector<std::string> paths;
  // Built from one copy of the log taken under the lock, so a request that arrives meanwhile is
  // either all in or all out.
  for (const Request& request : Requests()) paths.push_back(request.path);
  return paths;
}

std::vector<std::string> LoopbackServer::Hosts() const {
  std::vector<std::string> hosts;
  for (const Request& request : Requests()) hosts.push_back(request.host);
  return hosts;
}

int LoopbackServer::Count(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = counts_.find(path);
  return found == counts_.end() ? 0 : found->second;
}

void LoopbackServer::Run() {
  while (!stopping_) {
    // Waits without limit for a connection; silentLimit_ becomes that connection's receive
    // timeout.
    const SOCKET connection = listener_.Accept(INFINITE, silentLimit_);
    if (connection == INVALID_SOCKET) return;  // the listener was closed
    Answer(connection);
    closesocket(connection);
  }
}

void LoopbackServer::Answer(SOCKET connection) {
  const std::string head = ReadHead(connection);
  if (head.empty()) return;
  // The path is the text between the first two spaces. "GET /a?b=1 HTTP/1.1" has its spaces at 3
  // and 10, so the path is "/a?b=1".
  const size_t pathStart = head.find(' ') + 1;
  const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
  // The answer for any path that has no route.
  Route route{404, "Content-Type: text/html; charset=utf-8\r\n",
              "<html><head><title>Not found</title></head><body>Not found</body></html>"};
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({path, HeaderValue(head, "host")});
    // Counted without the query, so "/a?b=1" followed by "/a" counts 2 for "/a". The first request
    // of a path gets count 1.
    count = ++counts_[WithoutQuery(path)];
    const auto found = routes_.find(WithoutQuery(path));
    // The route is copied under the lock, so a Serve during the answer does not change the answer
    // being sent.
    if (found != routes_.end()) route = found->second;
  }
  // The sleep happens outside the lock, so log readers and Serve are not held up; the next
  // connection still waits.
  if (route.delayMilliseconds != 0) Sleep(route.delayMilliseconds);
  // With a laterBody, the first request gets body and the second and later ones (count 2 and up)
  // get laterBody.
  const std::string& body = count > 1 && !route.laterBody.empty() ? route.laterBody : route.body;
  // Content-Length is taken from the body chosen, and Connection: close says the answer ends the
  // connection.
  const std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n" +
                               route.headers + "Content-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n\r\n" + body;
  if (!SendAll(connection, response)) return;
  // Ends our sending side, so the client sees the end of the response.
  shutdown(connection, SD_SEND);
  // With a silent limit, reads and drops whatever the client sends until the client closes or
  // stays silent for that long, so the client closes first.
  if (silentLimit_ == INFINITE) return;
  char buffer[4096];
  while (recv(connection, buffer, sizeof buffer, 0) > 0) {
  }
}
