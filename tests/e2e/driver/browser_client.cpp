#include "e2e/driver/browser_client.h"

#include "support/scoped_variable.h"
#include "support/shell_probes.h"

namespace {

// Facts of the client, written here rather than taken from its code.
constexpr wchar_t kMainWindowClass[] = L"CuixiaoClientWindow";
// These must equal the client's own values: the tray click is posted straight to its window with
// them, so a mismatch leaves the menu unopened and ExitThroughTrayMenu returns -2.
constexpr UINT kTrayIconId = 100;
constexpr UINT kTrayCallbackMessage = 0x8064;

std::string ReadFileText(const std::wstring& path) {
  std::string text;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
  CloseHandle(file);
  return text;
}

}  // namespace

BrowserClient::BrowserClient(const std::wstring& program, const std::wstring& folder,
                             const EnvironmentSettings& environment, const std::wstring& arguments,
                             bool waitForWindow)
    : folder_(folder), journal_(folder_ + L"\\standin-journal.txt") {
  // Removes a journal left from an earlier run in the same folder, so CountJournal starts from
  // zero.
  DeleteFileW(journal_.c_str());
  EnvironmentSettings settings = environment;
  settings.push_back({L"WEBVIEW2_STANDIN_JOURNAL", journal_});
  // Knobs a test does not set must not leak in from the one before.
  for (const wchar_t* knob : {L"WEBVIEW2_STANDIN_FAIL", L"WEBVIEW2_STANDIN_WITHHOLD",
                              L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"}) {
    // A knob the caller did not give is added with an empty value, which overrides whatever the
    // test process still holds from a previous test.
    bool given = false;
    for (const auto& setting : environment) given = given || setting.first == knob;
    if (!given) settings.push_back({knob, L""});
  }
  {
    // The variables are set in this process only while the child is created, because the child's
    // environment block is built from ours.
    const ScopedVariables scoped(settings);  // for the child, which takes our environment
    process_ = std::make_unique<ChildProcess>(program, arguments, folder_);
  }
  if (waitForWindow) WaitForMainWindow();
}

HWND BrowserClient::WaitForMainWindow() {
  // Searches only while no window is known yet; a start that failed leaves window_ null.
  if (window_ == nullptr && process_->started()) window_ = WaitForWindow(*process_, kMainWindowClass);
  return window_;
}

BrowserClient::~BrowserClient() = default;

std::u16string BrowserClient::Caption() const {
  wchar_t caption[512] = L"";
  GetWindowTextW(window_, caption, 512);
  return reinterpret_cast<const char16_t*>(caption);
}

bool BrowserClient::WaitForCaption(const std::u16string& caption, DWORD milliseconds) const {
  return WaitUntil([&] { return Caption() == caption; }, milliseconds);
}

std::vector<std::string> BrowserClient::Journal() const {
  std::vector<std::string> lines;
  const std::string text = ReadFileText(journal_);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without its newline is left for a later call, so a count never includes a
    // half-written entry.
    if (end == std::string::npos) break;  // a line still being written
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "<microseconds> <thread id> <text>"
    const std::size_t first = line.find(' ');
    // Drops the first two space-separated fields, so "1500 42 Navigate done" becomes "Navigate
    // done". A line with fewer than two spaces is kept whole.
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    lines.push_back(second == std::string::npos ? line : line.substr(second + 1));
    start = end + 1;
  }
  return lines;
}

int BrowserClient::CountJournal(const std::string& start) const {
  int count = 0;
  // Counts the lines that begin with start; an empty start therefore counts every line.
  for (const std::string& line : Journal()) count += line.compare(0, start.size(), start) == 0;
  return count;
}

bool BrowserClient::WaitForJournal(const std::string& start, int count, DWORD milliseconds) const {
  return WaitUntil([&] { return CountJournal(start) >= count; }, milliseconds);
}

HWND BrowserClient::BrowserWindow() const { return window_ ? GetWindow(window_, GW_CHILD) : nullptr; }

long BrowserClient::ExitThroughTrayMenu() {
  // WM_LBUTTONUP goes in lParam, where the tray callback carries the mouse event. Down then Return
  // selects the menu's first item.
  PostMessageW(window_, kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = FindOpenMenu(process_->id())) != nullptr; })) return -2;
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  DWORD exitCode = 0;
  // -2 stands for both a menu that never opened and a process that did not end within 20 seconds.
  if (!process_->WaitForExit(20000, &exitCode)) return -2;
  return static_cast<long>(exitCode);
}

std::wstring ClientProgram() { return ProgramFromEnvironment("CLIENT_EXE"); }

std::u16string CreationCaption() { return u"翠鸮交流群-cuixiao.club"; }

std::u16string CaptionWith(const std::u16string& text) { return u"翠鸮交流群(cuixiao.club)_" + text; }
