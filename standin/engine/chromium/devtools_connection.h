#pragma once

// One WebSocket to Chromium's DevTools endpoint, as the protocol's client. It finds the browser's
// WebSocket address through http://ENDPOINT/json/version and connects on a worker thread; commands
// sent before the connection stands wait for it. Replies and events reach the thread that opened
// the connection through its message loop (never inside a call into this class), in the order
// Chromium sent them. Everything is dropped once the object is destroyed. The object belongs to
// that thread; any of its handlers may destroy it.

#include <functional>
#include <memory>
#include <string>

#include "engine/json.h"

class DevToolsConnection {
 public:
  struct Reply {
    bool ok = false;
    Json result;        // the command's result when ok
    std::string error;  // the protocol's error message, or why the connection is gone
  };
  using ReplyHandler = std::function<void(const Reply&)>;
  // method, params, and the flat session the event belongs to ("" for the browser's own).
  using EventHandler = std::function<void(const std::string& method, const Json& params, const std::string& sessionId)>;
  // The connection could not be made or was lost; why, for the journal. Comes once, after the
  // replies to every command sent (each a failure).
  using LostHandler = std::function<void(const std::string& why)>;

  // endpoint: "host:port" of Chromium's --remote-debugging-port.
  DevToolsConnection(const std::wstring& endpoint, EventHandler onEvent, LostHandler onLost);
  // Closes the socket once what was already sent has gone out; delivers nothing more.
  ~DevToolsConnection();
  DevToolsConnection(const DevToolsConnection&) = delete;
  DevToolsConnection& operator=(const DevToolsConnection&) = delete;

  // Queues a command (never blocks); its reply comes later through onReply (which may be empty).
  // On a lost connection the reply is a failure.
  void Send(const std::string& method, Json params, ReplyHandler onReply = nullptr, const std::string& sessionId = {});

  struct State;

 private:
  std::shared_ptr<State> state_;
};
