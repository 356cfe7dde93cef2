#pragma once

// Owners for the Win32 handles the stand-in uses, so that each is closed once, on every path:
// kernel handles (threads, files), global memory, sockets, GDI objects and device contexts, WinHTTP handles, and
// the objects selected into a device context for a while.

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <utility>

// Owns one handle of a kind: Traits names its type, the value that means none, and how it closes.
template <class Traits>
class Owned {
 public:
  using Handle = typename Traits::Handle;

  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::None(); }
  // Hands the handle on; the owner holds none after.
  Handle release() { return std::exchange(handle_, Traits::None()); }
  void reset(Handle handle = Traits::None()) {
    const Handle old = std::exchange(handle_, handle);
    if (old != Traits::None()) Traits::Close(old);
  }

 private:
  Handle handle_ = Traits::None();
};

struct KernelHandleTraits {  // threads, events: none is null
  using Handle = HANDLE;
  static Handle None() { return nullptr; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
struct FileHandleTraits {  // CreateFile's: none is INVALID_HANDLE_VALUE
  using Handle = HANDLE;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
struct GlobalMemoryTraits {  // GlobalAlloc's, until the clipboard takes it
  using Handle = HGLOBAL;
  static Handle None() { return nullptr; }
  static void Close(Handle handle) { GlobalFree(handle); }
};
struct SocketTraits {
  using Handle = SOCKET;
  static Handle None() { return INVALID_SOCKET; }
  static void Close(Handle handle) { closesocket(handle); }
};
struct GdiObjectTraits {  // fonts, bitmaps, brushes
  using Handle = HGDIOBJ;
  static Handle None() { return nullptr; }
  static void Close(Handle handle) { DeleteObject(handle); }
};
struct MemoryDcTraits {  // CreateCompatibleDC's
  using Handle = HDC;
  static Handle None() { return nullptr; }
  static void Close(Handle handle) { DeleteDC(handle); }
};
struct InternetHandleTraits {  // WinHTTP's sessions, connections and requests
  using Handle = HINTERNET;
  static Handle None() { return nullptr; }
  static void Close(Handle handle) { WinHttpCloseHandle(handle); }
};

using KernelHandle = Owned<KernelHandleTraits>;
using FileHandle = Owned<FileHandleTraits>;
using GlobalMemory = Owned<GlobalMemoryTraits>;
using Socket = Owned<SocketTraits>;
using GdiObject = Owned<GdiObjectTraits>;
using MemoryDc = Owned<MemoryDcTraits>;
using InternetHandle = Owned<InternetHandleTraits>;

// A window's device context (GetDC), released to that window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for the owner's lifetime; the one before comes back.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(dc_, previous_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
