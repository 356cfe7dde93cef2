// The built client exe, read as a file and loaded as data: its PE headers and its resources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "e2e/driver/child_process.h"
#include "browser/site.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the whole file with one ReadFile call. A file that cannot be opened gives an empty vector,
// and the last resize trims the buffer to the bytes actually read.
Bytes ReadFileBytes(const std::wstring& path) {
  Bytes bytes;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

// EnumResourceNamesW callback; the last argument is the address of the caller's vector. Integer
// ids arrive as IS_INTRESOURCE values and are stored as decimal text, so id 1 becomes L"1", while
// string names are stored as they are. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(
      IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name));
  return TRUE;
}

// EnumResourceLanguagesW callback; the last argument is the address of an int that goes up once
// per language the resource exists in.
BOOL CALLBACK CountLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Fixture for the tests below. SetUp finds the exe through CLIENT_EXE and maps it as a data file
// and image resource, so its resources can be read without running its entry point or resolving
// its imports. TearDown releases the mapping.
class ClientExe : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ProgramFromEnvironment("CLIENT_EXE");
    ASSERT_FALSE(path_.empty()) << "CLIENT_EXE names the client exe";
    module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // SetUp can stop at an assertion before the load, which leaves module_ null.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Returns the names of every resource of one numeric type, in enumeration order; a missing type
  // gives an empty vector.
  std::vector<std::wstring> Names(int type) const {
    std::vector<std::wstring> names;
    EnumResourceNamesW(module_, MAKEINTRESOURCEW(type), CollectName, reinterpret_cast<LONG_PTR>(&names));
    return names;
  }

  // FindResourceW takes the name before the type, hence id before type here. The bytes are copied
  // out so they stay valid after TearDown frees the module. A missing resource gives an empty
  // vector.
  Bytes Resource(int type, int id) const {
    const HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr) return {};
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
    return Bytes(data, data + SizeofResource(module_, found));
  }

  std::wstring path_;
  HMODULE module_ = nullptr;
};

// The client is a 32-bit program. Where the machine cannot run 32-bit code the same sources are
// tested as an x64 build (the mingw-x86_64 preset), whose exe must then be x64 throughout.
TEST_F(ClientExe, IsAGuiProgramForItsBuildsMachine) {
#if defined(__i386__)
  // The expected machine and optional-header magic come from the test's own target, so one test
  // covers both the 32-bit build and the x64 build.
  constexpr WORD kMachine = IMAGE_FILE_MACHINE_I386;
  constexpr WORD kMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
#else
  constexpr WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
  constexpr WORD kMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
#endif
  const Bytes file = ReadFileBytes(path_);
  // The DOS header sits at offset 0, and its e_lfanew field gives the file offset of the NT
  // headers. IMAGE_NT_HEADERS has the layout of the test's own bitness, which is the bitness the
  // exe must have.
  ASSERT_GT(file.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, file.data(), sizeof(dos));
  ASSERT_LE(dos.e_lfanew + sizeof(IMAGE_NT_HEADERS), file.size());
  IMAGE_NT_HEADERS nt;
  std::memcpy(&nt, file.data() + dos.e_lfanew, sizeof(nt));
  EXPECT_EQ(nt.FileHeader.Machine, kMachine);
  EXPECT_EQ(nt.OptionalHeader.Magic, kMagic);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// The libraries the exe imports, as its import directory names them, upper-cased.
std::vector<std::string> ImportedLibraries(const Bytes& file) {
  std::vector<std::string> names;
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS nt;
  if (file.size() < sizeof(dos)) return names;
  std::memcpy(&dos, file.data(), sizeof(dos));
  if (dos.e_lfanew + sizeof(nt) > file.size()) return names;
  std::memcpy(&nt, file.data() + dos.e_lfanew, sizeof(nt));
  // The section table follows the optional header, whose length the file header records, so it
  // starts at e_lfanew plus the offset of OptionalHeader plus SizeOfOptionalHeader.
  const std::size_t sections = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
  // Maps an RVA to a file offset through the section whose range [VirtualAddress, VirtualAddress +
  // SizeOfRawData) holds it: rva 0x2010 in a section at 0x2000 with raw data at 0x600 maps to
  // 0x610. An RVA in no section, or a table running past the file, gives file.size(), which ends
  // the loops below.
  auto offsetOf = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section;
      if (sections + (i + 1) * sizeof(section) > file.size()) break;
      std::memcpy(&section, file.data() + sections + i * sizeof(section), sizeof(section));
      if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
        return rva - section.VirtualAddress + section.PointerToRawData;
      }
    }
    return file.size();
  };
  std::size_t at = offsetOf(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
  // Import descriptors lie back to back; the list ends at the all-zero descriptor, recognised here
  // by its zero Name.
  for (IMAGE_IMPORT_DESCRIPTOR entry; at + sizeof(entry) <= file.size(); at += sizeof(entry)) {
    std::memcpy(&entry, file.data() + at, sizeof(entry));
    if (entry.Name == 0) break;
    std::string name;
    // Names are NUL-terminated bytes, upper-cased so that "kernel32.dll" matches the list's
    // "KERNEL32.DLL".
    for (std::size_t c = offsetOf(entry.Name); c < file.size() && file[c] != 0; ++c) {
      name += static_cast<char>(std::toupper(file[c]));
    }
    names.push_back(name);
  }
  return names;
}

// Every imported library is loaded before the window first shows. Beside the C runtime (whose
// name is the toolchain's choice) they are what a bare window with OLE and a tray icon loads too;
// OLE automation is bound when a page first needs it, which spares the start loading OLEAUT32.
TEST_F(ClientExe, ImportsOnlyWhatAWindowWithOleAndATrayIconNeeds) {
  const std::vector<std::string> floor{"KERNEL32.DLL", "OLE32.DLL", "SHELL32.DLL", "USER32.DLL"};
  // "MSVCR" covers msvcrt.dll and the numbered runtimes, and the API-MS-WIN-CRT- prefix covers the
  // universal CRT's API sets.
  const auto cRuntime = [](const std::string& name) {
    return name.rfind("MSVCR", 0) == 0 || name == "UCRTBASE.DLL" || name.rfind("API-MS-WIN-CRT-", 0) == 0;
  };
  const std::vector<std::string> imports = ImportedLibraries(ReadFileBytes(path_));
  // OLEAUT32 would fail the loop below too; this check names it alone.
  EXPECT_EQ(std::count(imports.begin(), imports.end(), "OLEAUT32.DLL"), 0);
  for (const std::string& name : imports) {
    EXPECT_TRUE(cRuntime(name) || std::find(floor.begin(), floor.end(), name) != floor.end()) << name;
  }
}

TEST_F(ClientExe, ManifestAsksForAdministratorAndNothingElse) {
  // Type 24 is RT_MANIFEST. Exactly one manifest must exist, under integer id 1.
  ASSERT_EQ(Names(24), std::vector<std::wstring>{L"1"});  // one manifest: none added by the toolchain
  int languages = 0;
  EnumResourceLanguagesW(module_, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), CountLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, 1);

  const Bytes bytes = Resource(24, 1);
  const std::string manifest(bytes.begin(), bytes.end());
  std::vector<std::string> elements;
  // Each '<' followed by a letter opens an element, whose name runs to the first space, '/' or
  // '>'. "<?xml", end tags and comments are skipped, because '?', '/' and '!' are not letters:
  // "<security>" gives "security", and "</security>" gives nothing. The list below then fixes both
  // the elements and their order.
  for (std::size_t at = manifest.find('<'); at != std::string::npos; at = manifest.find('<', at + 1)) {
    const std::size_t end = manifest.find_first_of(" />", at + 1);
    if (std::isalpha(static_cast<unsigned char>(manifest[at + 1]))) elements.push_back(manifest.substr(at + 1, end - at - 1));
  }
  EXPECT_EQ(elements, (std::vector<std::string>{"assembly", "assemblyIdentity", "trustInfo", "security",
                                                "requestedPrivileges", "requestedExecutionLevel"}));
  EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
}

TEST_F(ClientExe, CarriesTheIconAsApplicationIconAndAsTrayIconBytes) {
  const Bytes ico = Resource(10, IDR_TRAY_ICON);  // RT_RCDATA
  ASSERT_EQ(ico.size(), 15086u);
  ASSERT_EQ(Names(14).size(), 1u);  // RT_GROUP_ICON
  const Bytes group = Resource(14, IDI_CLIENT);
  // A group icon is a 6-byte header followed by one 14-byte entry per image, so this size means
  // exactly three images.
  ASSERT_EQ(group.size(), 6u + 3 * 14);
  const struct {
    int size;
    DWORD bytes;
  } images[] = {{16, 1128}, {32, 4264}, {48, 9640}};
  for (int i = 0; i < 3; ++i) {
    // Each group entry has its width at byte 0, bit count at 6, image size at 8 and RT_ICON id at
    // 12; memcpy reads the unaligned fields.
    const unsigned char* entry = group.data() + 6 + 14 * i;
    DWORD bytes;
    WORD bitCount, id;
    std::memcpy(&bitCount, entry + 6, 2);
    std::memcpy(&bytes, entry + 8, 4);
    std::memcpy(&id, entry + 12, 2);
    EXPECT_EQ(entry[0], images[i].size);
    EXPECT_EQ(bitCount, 32);
    EXPECT_EQ(bytes, images[i].bytes);
    // the same image as in the tray icon's file
    DWORD offset;
    // The ICO file has the same 6-byte header, but its entries are 16 bytes long, with the image's
    // file offset at byte 12. For i = 1 that is bytes 34 to 37. Images are matched by position, so
    // both lists must keep the same order.
    std::memcpy(&offset, ico.data() + 6 + 16 * i + 12, 4);
    const Bytes image = Resource(3, id);  // RT_ICON
    ASSERT_EQ(image.size(), bytes);
    EXPECT_EQ(std::memcmp(image.data(), ico.data() + offset, bytes), 0) << images[i].size;
  }
}

TEST_F(ClientExe, VersionIs1000AndTheTextsNameTheSite) {
  const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  Bytes info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);

  WORD* translation = nullptr;
  // Translation holds pairs of WORDs, language then code page, and the first pair names the string
  // block: 0x0409 and 0x04b0 would give "\StringFileInfo\040904b0\".
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  // A missing key gives an empty string, so its EXPECT fails instead of reading a null value.
  auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(info.data(), (std::wstring(block) + name).c_str(), reinterpret_cast<void**>(&value), &units)) {
      return std::wstring();
    }
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"FileVersion"), L"1.0.0.0");
  EXPECT_EQ(text(L"ProductVersion"), L"1.0.0.0");
  const std::wstring host(kSiteHost, kSiteHost + sizeof(kSiteHost) - 1);
  // Each of these five texts must contain the host somewhere; it need not be the whole text.
  for (const wchar_t* name : {L"FileDescription", L"ProductName", L"CompanyName", L"LegalCopyright", L"Comments"}) {
    EXPECT_NE(text(name).find(host), std::wstring::npos) << name;
  }
}

}  // namespace
