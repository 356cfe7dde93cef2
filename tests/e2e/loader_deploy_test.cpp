// The carried loader in the client's temporary folder, as a user's machine would find it between
// starts: written on a first start, left alone while it matches, replaced when planted or damaged,
// put into a folder of its own when the file there cannot be replaced, and the fatal message only
// when no verified copy can be had at all.

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/driver/browser_client.h"
#include "e2e/driver/loopback_site.h"
#include "support/shell_probes.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::wstring& path) {
  std::vector<std::uint8_t> bytes;
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  std::uint8_t chunk[65536];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.insert(bytes.end(), chunk, chunk + read);
  CloseHandle(file);
  return bytes;
}

void WriteAll(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The file's identity and last write time: equal values mean it was not written again.
std::string Identity(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return std::to_string(info.nFileIndexHigh) + ":" + std::to_string(info.nFileIndexLow) + ":" +
         std::to_string(info.ftLastWriteTime.dwHighDateTime) + ":" + std::to_string(info.ftLastWriteTime.dwLowDateTime);
}

std::vector<std::wstring> FolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Without a runtime the stand-in answers at once: the start needs no site.
const EnvironmentSettings kNoRuntime{{L"WEBVIEW2_STANDIN_FAIL", L"runtime"}};

class LoaderDeployment : public testing::Test {
 protected:
  void SetUp() override {
    carried_ = ReadAll(ProgramFromEnvironment("CARRIED_LOADER"));
    ASSERT_FALSE(carried_.empty()) << "the build names the carried loader in CARRIED_LOADER";
  }
  // One start and its end: true when the stand-in was loaded and asked for an environment.
  static bool StartAndEnd(BrowserClient& client) {
    if (client.window() == nullptr) return false;
    const bool asked = client.WaitForJournal("no runtime: 0x80070002");
    return client.ExitThroughTrayMenu() == 0 && asked;
  }
  std::vector<std::uint8_t> carried_;
};

TEST_F(LoaderDeployment, AFirstStartWritesTheCarriedBytesAndALaterOneLeavesThemAlone) {
  const std::wstring folder = FreshFolder(L"loader-first");
  BrowserClient first(ClientProgram(), folder, kNoRuntime);
  ASSERT_TRUE(StartAndEnd(first));
  const std::wstring path = first.folder() + L"\\WebView2Loader.dll";
  EXPECT_EQ(ReadAll(path), carried_);
  const std::string identity = Identity(path);
  // Only the loader and the journal: no scratch file left behind.
  EXPECT_EQ(FolderNames(first.folder()).size(), 2u);

  Sleep(50);
  BrowserClient second(ClientProgram(), folder, kNoRuntime);  // the same folder, as it was left
  ASSERT_TRUE(StartAndEnd(second));
  EXPECT_EQ(Identity(path), identity) << "the same file, not written again";
}

TEST_F(LoaderDeployment, APlantedOrDamagedLoaderIsReplacedBeforeItIsLoaded) {
  std::vector<std::uint8_t> planted = carried_;
  planted[planted.size() / 2] ^= 0xFF;  // still a DLL in shape, but not ours
  const std::vector<std::uint8_t> truncated(carried_.begin(), carried_.begin() + carried_.size() / 3);
  const struct {
    const wchar_t* name;
    std::vector<std::uint8_t> found;
  } cases[] = {{L"loader-planted", planted}, {L"loader-damaged", truncated}, {L"loader-empty", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    const std::wstring folder = FreshFolder(c.name);
    WriteAll(folder + L"\\WebView2Loader.dll", c.found);
    BrowserClient client(ClientProgram(), folder, kNoRuntime);
    ASSERT_TRUE(StartAndEnd(client));
    EXPECT_EQ(ReadAll(folder + L"\\WebView2Loader.dll"), carried_);
  }
}

// The page the tests below open: its title in the caption shows the carried loader at work.
std::u16string ShowsThePage(const LoopbackServer& site, BrowserClient& client) {
  if (!site.listening() || client.window() == nullptr) return u"no window";
  client.WaitForCaption(CaptionWith(u"首页"), 30000);
  return client.Caption();
}

EnvironmentSettings MappedTo(const LoopbackServer& site) {
  return {{L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", SiteHostRule(site)}};
}

const LoopbackServer::Routes kHomePage{
    {"/", SitePage("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>首页</title></head><body>欢迎</body></html>")}};

// The folders the client made in its temporary folder beside the loader's name.
std::vector<std::wstring> OwnFolders(const std::wstring& folder) {
  std::vector<std::wstring> folders;
  for (const std::wstring& name : FolderNames(folder)) {
    const DWORD attributes = GetFileAttributesW((folder + L"\\" + name).c_str());
    if (name != L"WebView2Loader.dll" && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      folders.push_back(name);
    }
  }
  return folders;
}

// Another build's client has its loader loaded there, a scanner holds it, a folder bears its
// name: the client puts the carried bytes into a folder of their own and shows the page.
TEST_F(LoaderDeployment, ALoaderThatCannotBeReplacedGivesWayToTheCarriedBytesOwnFolder) {
  LoopbackServer site(kHomePage);
  std::vector<std::uint8_t> other = carried_;
  other[other.size() / 2] ^= 0xFF;
  for (const bool folderOfThatName : {false, true}) {
    SCOPED_TRACE(folderOfThatName ? "a folder of that name" : "another loader, held without write or delete sharing");
    const std::wstring folder = FreshFolder(folderOfThatName ? L"loader-own-folder" : L"loader-held");
    const std::wstring path = folder + L"\\WebView2Loader.dll";
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (folderOfThatName) {
      ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    } else {
      WriteAll(path, other);
      holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    for (int start = 0; start < 2; ++start) {  // a later start reuses the folder
      BrowserClient client(ClientProgram(), folder, MappedTo(site));
      EXPECT_EQ(ShowsThePage(site, client), CaptionWith(u"首页"));
      EXPECT_EQ(client.ExitThroughTrayMenu(), 0);
      const std::vector<std::wstring> own = OwnFolders(folder);
      ASSERT_EQ(own.size(), 1u);
      EXPECT_EQ(ReadAll(folder + L"\\" + own[0] + L"\\WebView2Loader.dll"), carried_);
    }
    if (!folderOfThatName) {
      EXPECT_EQ(ReadAll(path), other) << "the held loader is left as it was";
      CloseHandle(holder);
    }
  }
}

// Two first starts race for the file: both end up on the carried bytes.
TEST_F(LoaderDeployment, TwoClientsStartedTogetherOnAnEmptyFolderBothShowThePage) {
  LoopbackServer site(kHomePage);
  const std::wstring folder = FreshFolder(L"loader-together");
  BrowserClient first(ClientProgram(), folder, MappedTo(site), std::wstring(), false);
  BrowserClient second(ClientProgram(), folder, MappedTo(site), std::wstring(), false);
  first.WaitForMainWindow();
  second.WaitForMainWindow();
  EXPECT_EQ(ShowsThePage(site, first), CaptionWith(u"首页"));
  EXPECT_EQ(ShowsThePage(site, second), CaptionWith(u"首页"));
  EXPECT_EQ(first.ExitThroughTrayMenu(), 0);
  EXPECT_EQ(second.ExitThroughTrayMenu(), 0);
  EXPECT_EQ(ReadAll(folder + L"\\WebView2Loader.dll"), carried_);
}

TEST_F(LoaderDeployment, WithNoPlaceForAVerifiedCopyTheProgramEndsWithTheFatalMessage) {
  // Where the carried bytes' own folder goes, seen from a start that needed it.
  const std::wstring probe = FreshFolder(L"loader-fatal-probe");
  ASSERT_TRUE(CreateDirectoryW((probe + L"\\WebView2Loader.dll").c_str(), nullptr));
  {
    BrowserClient client(ClientProgram(), probe, kNoRuntime);
    ASSERT_TRUE(StartAndEnd(client));
  }
  const std::vector<std::wstring> own = OwnFolders(probe);
  ASSERT_EQ(own.size(), 1u);

  // Both places taken: a folder with the loader's name, a file with the own folder's.
  const std::wstring folder = FreshFolder(L"loader-fatal");
  ASSERT_TRUE(CreateDirectoryW((folder + L"\\WebView2Loader.dll").c_str(), nullptr));
  WriteAll(folder + L"\\" + own[0], {});
  BrowserClient client(ClientProgram(), folder, kNoRuntime);
  ASSERT_TRUE(client.started());
  const HWND box = WaitForWindow(client.process(), L"#32770");
  ASSERT_NE(box, nullptr);
  const std::u16string text = AllText(box);
  EXPECT_NE(text.find(u"无法调用外部函数"), std::u16string::npos);
  EXPECT_NE(text.find(u"WebView2Loader.dll"), std::u16string::npos);
  EXPECT_NE(text.find(u"CreateCoreWebView2EnvironmentWithOptions"), std::u16string::npos);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  DWORD exitCode = 0;
  ASSERT_TRUE(client.process().WaitForExit(20000, &exitCode));
  EXPECT_EQ(exitCode, 0xFFFFFFFFu);
  EXPECT_NE(GetFileAttributesW((folder + L"\\WebView2Loader.dll").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The modules of that name the process has loaded, by path.
std::vector<std::wstring> LoadedLoaders(DWORD processId) {
  std::vector<std::wstring> paths;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
  if (snapshot == INVALID_HANDLE_VALUE) return paths;
  MODULEENTRY32W module{};
  module.dwSize = sizeof(module);
  for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
    if (_wcsicmp(module.szModule, L"WebView2Loader.dll") == 0) paths.push_back(module.szExePath);
  }
  CloseHandle(snapshot);
  return paths;
}

TEST_F(LoaderDeployment, ALoaderBesideTheExecutableIsTheOneCalledEvenWhenTheTemporaryCopyLoads) {
  // A copy of the client with a loader of the tests' own beside it, which only writes that it was
  // called; the carried stand-in still goes into the temporary folder and loads there.
  const std::wstring beside = FreshFolder(L"loader-beside-exe");
  ASSERT_TRUE(CopyFileW(ClientProgram().c_str(), (beside + L"\\CuixiaoClient.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(ProgramFromEnvironment("BESIDE_LOADER").c_str(), (beside + L"\\WebView2Loader.dll").c_str(),
                        FALSE));
  const std::wstring folder = FreshFolder(L"loader-beside-temp");
  BrowserClient client(beside + L"\\CuixiaoClient.exe", folder, {});
  ASSERT_NE(client.window(), nullptr);
  EXPECT_TRUE(client.WaitForJournal("beside the executable: CreateCoreWebView2EnvironmentWithOptions"));
  EXPECT_EQ(ReadAll(folder + L"\\WebView2Loader.dll"), carried_);
  const std::vector<std::wstring> loaded = LoadedLoaders(client.process().id());
  EXPECT_EQ(loaded.size(), 2u) << "the temporary copy and the one beside the executable";
  EXPECT_EQ(client.CountJournal("CreateCoreWebView2EnvironmentWithOptions"), 0) << "the stand-in was not called";
  EXPECT_EQ(client.ExitThroughTrayMenu(), 0);
}

}  // namespace
