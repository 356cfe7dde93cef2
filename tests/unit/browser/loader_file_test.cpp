// The carried loader in the temporary folder: written once, left alone while it matches, replaced
// in one step when it does not, and never loaded when it cannot be made to match.

#include "browser/loader_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scoped_variable.h"

namespace {

// 150000 bytes, more than one 4096-byte chunk, so Read loops. The i >> 9 term shifts the pattern
// every 512 bytes: byte 0 is 0 and byte 512 is (3584 + 1) mod 256 = 1. A cut or a shift therefore
// does not happen to match.
std::vector<std::uint8_t> Carried() {
  std::vector<std::uint8_t> bytes(150000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  return bytes;
}

class LoaderFileTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    // Each test gets a folder of its own, made unique by the process id and count_, such as
    // "loader-file-1234-3\" under the temporary path.
    folder_ = std::wstring(temp) + L"loader-file-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++count_) + L"\\";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    path_ = folder_ + kLoaderFileName;
  }
  void TearDown() override {
    // TMP is put back first, before the folder it points to is removed.
    temporaryFolder_.reset();
    // Each name is tried as a file, as a folder holding the loader, and as an empty folder; only
    // one level is cleaned.
    for (const std::wstring& name : Names()) {
      DeleteFileW((folder_ + name).c_str());
      DeleteFileW((folder_ + name + L"\\" + kLoaderFileName).c_str());
      RemoveDirectoryW((folder_ + name).c_str());
    }
    RemoveDirectoryW(folder_.c_str());
  }

  // The folder becomes this process's temporary folder until the test ends.
  void UseAsTemporaryFolder() {
    // Sets TMP for this process; the assertion checks that LoaderFolder now gives folder_.
    temporaryFolder_.emplace(L"TMP", folder_.c_str());
    ASSERT_EQ(LoaderFolder(), folder_);
  }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // Every entry of folder_ except "." and "..", in the order the file system lists them.
    const HANDLE search = FindFirstFileW((folder_ + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") {
        names.push_back(found.cFileName);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  void Plant(const std::vector<std::uint8_t>& bytes) const {
    // CREATE_ALWAYS replaces any earlier content. The ASSERT only returns from Plant, and the test
    // goes on.
    const HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  std::vector<std::uint8_t> Read() const {
    std::vector<std::uint8_t> bytes;
    // Shares reading and writing, so it can read the file while OpenMatchingFile's handle holds
    // it. It gives no bytes when the file can't be opened, and that never equals carried_.
    const HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    std::uint8_t chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.insert(bytes.end(), chunk, chunk + read);
    CloseHandle(file);
    return bytes;
  }

  // The file's identity and last write: the same values mean it was not rewritten.
  std::wstring Identity() const {
    // If the file can't be opened, info stays zeroed and the identity is all zeros.
    const HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    // A replacing file gets a new file index. A rewrite in place changes the last write time; the
    // tests sleep 20 ms first so that the time is sure to differ.
    return std::to_wstring(info.nFileIndexHigh) + L":" + std::to_wstring(info.nFileIndexLow) + L":" +
           std::to_wstring(info.ftLastWriteTime.dwLowDateTime);
  }

  // Shared by all tests of the fixture, so no two tests in one process use the same folder.
  static inline int count_ = 0;
  std::optional<ScopedVariable> temporaryFolder_;
  std::wstring folder_;
  std::wstring path_;
  // carried_ is declared before view_, so it is built first; view_ points into it.
  const std::vector<std::uint8_t> carried_ = Carried();
  const ByteView view_{carried_.data(), carried_.size()};
};

TEST_F(LoaderFileTest, AMissingFileIsWrittenWithExactlyTheCarriedBytesAndHeldAgainstWriters) {
  // OpenMatchingFile hands back an open handle on the file, which the test closes.
  const HANDLE held = OpenMatchingFile(path_, view_);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Read(), carried_);
  // Only the loader's own name is left, so anything written on the way has gone.
  EXPECT_EQ(Names(), std::vector<std::wstring>{kLoaderFileName}) << "no scratch file stays behind";

  // While held, nobody may write or delete it; readers may share it.
  const HANDLE writer = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  // Even with every sharing flag, opening for writing is refused while the file is held.
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(path_.c_str()));
  EXPECT_EQ(Read(), carried_);
  CloseHandle(held);
}

TEST_F(LoaderFileTest, AMatchingFileIsLeftAlone) {
  Plant(carried_);
  const std::wstring before = Identity();
  // So that a rewrite would show a different last write time.
  Sleep(20);
  const HANDLE held = OpenMatchingFile(path_, view_);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CloseHandle(held);
  EXPECT_EQ(Identity(), before) << "the same file, not rewritten";
}

TEST_F(LoaderFileTest, APlantedOrDamagedFileIsReplacedInOneStep) {
  std::vector<std::uint8_t> changedByte = carried_;
  // Same length, one byte different at 60000; the other cases differ in length, down to an empty
  // file.
  changedByte[60000] ^= 0x5A;
  const std::vector<std::uint8_t> truncated(carried_.begin(), carried_.begin() + 1000);
  std::vector<std::uint8_t> longer = carried_;
  longer.push_back(0);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> planted;
  } const cases[] = {
      {"one byte changed", changedByte},
      {"cut short", truncated},
      {"one byte longer", longer},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plant(c.planted);
    const HANDLE held = OpenMatchingFile(path_, view_);
    EXPECT_NE(held, INVALID_HANDLE_VALUE);
    CloseHandle(held);
    EXPECT_EQ(Read(), carried_);
    // Each replacement leaves the one name and no other file beside it.
    EXPECT_EQ(Names(), std::vector<std::wstring>{kLoaderFileName});
  }
}

TEST_F(LoaderFileTest, WhatCannotBeMadeToMatchIsNeitherLoadedNorDeleted) {
  {
    SCOPED_TRACE("a folder of that name");
    // A folder takes the loader's name, so no file can go there.
    ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
    EXPECT_EQ(OpenMatchingFile(path_, view_), INVALID_HANDLE_VALUE);
    // The folder is still there and still a folder.
    EXPECT_EQ(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(Names(), std::vector<std::wstring>{kLoaderFileName});
    RemoveDirectoryW(path_.c_str());
  }
  {
    SCOPED_TRACE("a different file in use");
    const std::vector<std::uint8_t> other(100, 0x42);
    Plant(other);
    // This open shares reading and writing but not deleting, so the file can be neither deleted
    // nor replaced under its name.
    const HANDLE user = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(user, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenMatchingFile(path_, view_), INVALID_HANDLE_VALUE);
    CloseHandle(user);
    // The file in use keeps its bytes.
    EXPECT_EQ(Read(), other);
    EXPECT_EQ(Names(), std::vector<std::wstring>{kLoaderFileName});
  }
}

TEST_F(LoaderFileTest, NothingCarriedNothingWritten) {
  UseAsTemporaryFolder();
  // With no carried bytes the result is null, and nothing is written.
  EXPECT_EQ(DeployAndLoadLoader(ByteView{}), nullptr);
  EXPECT_TRUE(Names().empty());
}

// Another build's client has its loader loaded there, a scanner holds it, a folder bears its name:
// the carried bytes go into a folder of their own instead, the same one at every start.
TEST_F(LoaderFileTest, AFileThatCannotBeMadeToMatchGivesWayToTheCarriedBytesOwnFolder) {
  UseAsTemporaryFolder();
  // The fallback place: a folder named by ContentFolderName of the carried bytes, holding the
  // loader's file name.
  const std::wstring ownPath = folder_ + ContentFolderName(view_) + L"\\" + kLoaderFileName;
  const std::vector<std::uint8_t> other(100, 0x42);
  for (const bool folderOfThatName : {false, true}) {
    SCOPED_TRACE(folderOfThatName ? "a folder of that name" : "a different file held without write or delete sharing");
    HANDLE user = INVALID_HANDLE_VALUE;
    if (folderOfThatName) {
      ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
    } else {
      Plant(other);
      // Held with read sharing only, so the file can be neither written nor deleted.
      user = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(user, INVALID_HANDLE_VALUE);
    }
    std::wstring identity;
    // Two starts: the second must reuse the copy made by the first.
    for (int start = 0; start < 2; ++start) {
      std::wstring path;
      const HANDLE held = OpenVerifiedLoaderCopy(view_, &path);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      EXPECT_EQ(path, ownPath);
      EXPECT_FALSE(DeleteFileW(path.c_str())) << "held against deletion";
      CloseHandle(held);
      const HANDLE copy = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      BY_HANDLE_FILE_INFORMATION info{};
      GetFileInformationByHandle(copy, &info);
      CloseHandle(copy);
      // The file index and write time; they stay the same only if the copy was neither replaced
      // nor rewritten.
      const std::wstring now = std::to_wstring(info.nFileIndexLow) + L":" + std::to_wstring(info.ftLastWriteTime.dwLowDateTime);
      if (start == 1) {
        EXPECT_EQ(now, identity) << "a later start reuses the copy";
      }
      identity = now;
      Sleep(20);
    }
    // 2: the blocked name and the one content folder.
    EXPECT_EQ(Names().size(), 2u) << "the loader's name and one folder, whatever the number of starts";
    if (folderOfThatName) {
      RemoveDirectoryW(path_.c_str());
    } else {
      CloseHandle(user);
      EXPECT_EQ(Read(), other) << "the file in use is left as it was";
      DeleteFileW(path_.c_str());
    }
  }
  // Once the loader's own name is free again, it is the one used.
  std::wstring path;
  // With the blocking file deleted, the loader's own name is usable again.
  const HANDLE held = OpenVerifiedLoaderCopy(view_, &path);
  EXPECT_EQ(path, path_);
  CloseHandle(held);
}

TEST_F(LoaderFileTest, WithNeitherPlaceUsableNoCopyIsHadAndNothingIsLoaded) {
  UseAsTemporaryFolder();
  ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
  // A file with the content folder's name, so neither place can be used.
  const HANDLE blocker = CreateFileW((folder_ + ContentFolderName(view_)).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  CloseHandle(blocker);
  std::wstring path;
  EXPECT_EQ(OpenVerifiedLoaderCopy(view_, &path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(DeployAndLoadLoader(view_), nullptr);
  // Only the folder at the loader's name and the blocking file remain.
  EXPECT_EQ(Names().size(), 2u) << "nothing else was made";
}

}  // namespace
