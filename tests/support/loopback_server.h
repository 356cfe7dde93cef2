#pragma once

// A small web server on 127.0.0.1 for tests and benchmarks: answers each request from a table of
// routes, on a thread of its own, one connection at a time (a delayed answer holds back the ones
// after it, as a slow site would), and closes the connection after each answer. Every request is
// written down in one log.

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_socket.h"

// What a path answers.
struct Route {
  Route() = default;
  Route(int answerStatus, std::string headerLines, std::string answerBody)
      : status(answerStatus), headers(std::move(headerLines)), body(std::move(answerBody)) {}

  int status = 200;
  std::string headers;  // header lines besides Content-Length and Connection, each ending in "\r\n"
  std::string body;
  DWORD delayMilliseconds = 0;  // before the answer
  std::string laterBody;        // from the path's second request on, when not empty
};

// A page of UTF-8 HTML.
Route HtmlRoute(std::string html);

class LoopbackServer {
 public:
  using Routes = std::map<std::string, Route>;
  // With a silent limit, a connection that sends nothing for that long is dropped, and after each
  // answer the server waits as long for the client to close first, so that it reads to the end.
  explicit LoopbackServer(Routes routes = {}, DWORD silentLimit = INFINITE);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool listening() const { return listener_.listening(); }
  int port() const { return listener_.port(); }
  // Paths such as "/" and "/two.html", looked up without their query; anything else answers 404.
  void Serve(const std::string& path, Route route);
  void Serve(const std::string& path, const std::string& html) { Serve(path, HtmlRoute(html)); }
  // http://127.0.0.1:port/path
  std::wstring Uri(const std::string& path) const;
  // The browser argument that maps the host name to this server.
  std::wstring HostRule(const std::string& host) const;

  struct Request {
    std::string path;  // as asked for, with its query
    std::string host;  // the Host header
  };
  // The log: every request so far, in order.
  std::vector<Request> Requests() const;
  std::vector<std::string> Paths() const;
  std::vector<std::string> Hosts() const;
  // How often the path was asked for, whatever the query.
  int Count(const std::string& path) const;

 private:
  void Run();
  void Answer(SOCKET connection);

  LoopbackListener listener_;
  const DWORD silentLimit_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  Routes routes_;
  std::vector<Request> requests_;
  std::map<std::string, int> counts_;  // by path without query
  std::thread thread_;
};
