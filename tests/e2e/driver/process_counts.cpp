/*
 * Reads what another process holds from outside. ReadProcessCounts opens one handle and, for each
 * figure, tries the documented call first; when that call fails or answers zero, it uses a
 * lower-level reading and appends a tag for each choice to source. Handles fall back to the system
 * handle list, GDI objects to the GDI table named in the PEB (reached through the 64-bit PEB for a
 * WoW64 process), and USER objects to a walk over the process's windows. ProcessCpuTime pairs
 * GetProcessTimes with the system process list in the same way, and Answers probes whether a
 * window's thread responds.
 */
#include "e2e/driver/process_counts.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

namespace {

// Owns one handle opened for querying and reading memory; get() is null when OpenProcess failed,
// and the destructor closes only a handle that was opened.
class ProcessHandle {
 public:
  explicit ProcessHandle(DWORD id)
      : handle_(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id)) {}
  ~ProcessHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

using QuerySystem = NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*);
using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
using QueryThread = NTSTATUS(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);

// Looks up an ntdll export by name and answers null when it is absent, so each caller checks for
// null before calling.
template <typename Function>
Function NtFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The system's handle list, as Windows and Wine both answer it (class 64, the extended form).
struct HandleEntry {
  void* object;
  ULONG_PTR processId;
  ULONG_PTR handleValue;
  ULONG grantedAccess;
  USHORT creatorBackTraceIndex;
  USHORT objectTypeIndex;
  ULONG attributes;
  ULONG reserved;
};

// Counts the system handle list's entries whose owner is the process; -1 when ntdll lacks the
// call, the query fails, or six tries never give a large enough buffer.
long CountHandlesInSystemList(DWORD processId) {
  const auto query = NtFunction<QuerySystem>("NtQuerySystemInformation");
  if (query == nullptr) return -1;
  std::vector<std::uint8_t> buffer(1 << 20);
  for (int attempt = 0; attempt < 6; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = query(64, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
      // Grows to the larger of double the size and the size asked for plus slack: with 1 MiB and
      // needed 3 MiB, the next try has 3 MiB plus 4096 bytes.
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status != 0) return -1;
    // The answer starts with the entry count and one more pointer-sized field; the entries follow
    // those two fields.
    const auto count = *reinterpret_cast<const ULONG_PTR*>(buffer.data());
    const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + 2 * sizeof(ULONG_PTR));
    long mine = 0;
    for (ULONG_PTR i = 0; i < count; ++i) mine += entries[i].processId == processId;
    return mine;
  }
  return -1;
}

// Wine keeps each process's GDI objects in a table that its PEB names, in the layout Windows once
// published: 64k entries of 24 bytes; a live entry has a nonzero type.
struct GdiEntry {
  std::uint64_t object;
  ULONG owner;
  USHORT unique;
  // type is the only field read: a nonzero type marks a live entry.
  UCHAR type;
  UCHAR flags;
  std::uint64_t userPointer;
};
constexpr std::size_t kGdiEntries = 0x10000;
// The offset of the table's address within the PEB follows this program's pointer size.
constexpr std::size_t kPebGdiTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;

#ifndef _WIN64
// A 32-bit process in a 64-bit prefix runs WoW64-style: Wine's win32u then names the table only in
// the process's 64-bit PEB, found as Wine finds it: a thread's 32-bit TEB keeps the address of its
// 64-bit TEB in GdiBatchCount, and that TEB names the 64-bit PEB.
void* GdiTableInWow64Peb(HANDLE process, DWORD processId) {
  BOOL wow64 = FALSE;
  // A process that is not under WoW64 answers null, which leaves the caller with -1.
  if (!IsWow64Process(process, &wow64) || !wow64) return nullptr;
  const auto query = NtFunction<QueryThread>("NtQueryInformationThread");
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (query == nullptr || snapshot == INVALID_HANDLE_VALUE) return nullptr;
  struct ThreadBasic {
    NTSTATUS exitStatus;
    void* teb;
    CLIENT_ID clientId;
    ULONG_PTR affinity;
    LONG priority;
    LONG basePriority;
  };
  // Offsets along the chain: the 64-bit TEB's address inside the 32-bit TEB, the PEB inside the
  // 64-bit TEB, and the GDI table inside the 64-bit PEB.
  constexpr std::size_t kTeb32GdiBatchCount = 0xF70, kTeb64Peb = 0x60, kPeb64GdiTable = 0xF8;
  // 64-bit fields that must hold an address a 32-bit reader can reach.
  auto read64 = [process](std::uint64_t at, std::uint64_t& value) {
    SIZE_T read = 0;
    // Refuses a zero address, an address above 4 GiB, or a value read above 4 GiB, so each step of
    // the chain stays readable through a 32-bit pointer.
    return at != 0 && at <= 0xFFFFFFFF &&
           ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(at)), &value, sizeof(value),
                             &read) &&
           value <= 0xFFFFFFFF;
  };
  void* table = nullptr;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  // Stops at the first of the process's threads whose chain gives a table; threads of other
  // processes and threads that cannot be opened are skipped.
  for (BOOL more = Thread32First(snapshot, &entry); more && table == nullptr; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    const HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    ThreadBasic basic{};
    ULONG teb64 = 0;
    std::uint64_t peb64 = 0, found = 0;
    SIZE_T read = 0;
    // Information class 0 fills the basic record, whose teb is the thread's 32-bit TEB; a zero
    // link at any step passes 0 to read64, which then fails the chain.
    if (query(thread, 0, &basic, sizeof(basic), nullptr) == 0 && basic.teb != nullptr &&
        ReadProcessMemory(process, static_cast<std::uint8_t*>(basic.teb) + kTeb32GdiBatchCount, &teb64,
                          sizeof(teb64), &read) &&
        read64(teb64 == 0 ? 0 : std::uint64_t{teb64} + kTeb64Peb, peb64) &&
        read64(peb64 == 0 ? 0 : peb64 + kPeb64GdiTable, found)) {
      table = reinterpret_cast<void*>(static_cast<ULONG_PTR>(found));
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return table;
}
#endif

// Reads the table address from the PEB, tries the WoW64 chain when that address is null, then
// reads every entry at once; -1 when any step fails.
long CountGdiTable(HANDLE process, [[maybe_unused]] DWORD processId) {
  const auto query = NtFunction<QueryProcess>("NtQueryInformationProcess");
  PROCESS_BASIC_INFORMATION basic{};
  // Class 0 gives the basic information that holds the PEB address.
  if (query == nullptr || query(process, 0, &basic, sizeof(basic), nullptr) != 0) return -1;
  void* table = nullptr;
  SIZE_T read = 0;
  const auto* peb = static_cast<const std::uint8_t*>(static_cast<void*>(basic.PebBaseAddress));
  if (!ReadProcessMemory(process, peb + kPebGdiTableOffset, &table, sizeof(table), &read)) return -1;
#ifndef _WIN64
  if (table == nullptr) table = GdiTableInWow64Peb(process, processId);
#endif
  if (table == nullptr) return -1;
  std::vector<GdiEntry> entries(kGdiEntries);
  // One read of 0x10000 entries of 24 bytes, 1572864 bytes in all.
  if (!ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(GdiEntry), &read)) return -1;
  long live = 0;
  for (const GdiEntry& entry : entries) live += entry.type != 0;
  return live;
}

// Shared by the enumeration callbacks through LPARAM: the process sought and the running count.
struct WindowCount {
  DWORD processId;
  long count;
};

// Adds one when the window belongs to the process; returning TRUE keeps the enumeration going.
BOOL CALLBACK CountChild(HWND window, LPARAM context) {
  auto& counting = *reinterpret_cast<WindowCount*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  counting.count += owner == counting.processId;
  return TRUE;
}

// Counts the window itself, then its descendants, because EnumChildWindows also visits children of
// children.
BOOL CALLBACK CountTopLevel(HWND window, LPARAM context) {
  CountChild(window, context);
  EnumChildWindows(window, CountChild, context);
  return TRUE;
}

// The process's windows: top-level ones with their children, and message-only ones.
long CountWindows(DWORD processId) {
  WindowCount counting{processId, 0};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&counting));
  // EnumWindows does not reach message-only windows, so they are walked one after another under
  // HWND_MESSAGE, each with its children.
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
       window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
    CountTopLevel(window, reinterpret_cast<LPARAM>(&counting));
  }
  return counting.count;
}

// The process's threads, from the system's thread list; -1 when it cannot be read.
long CountThreads(DWORD processId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  long count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    count += entry.th32OwnerProcessID == processId;
  }
  CloseHandle(snapshot);
  return count;
}

}  // namespace

// When the process cannot be opened, every field keeps its default and source stays empty.
ProcessCounts ReadProcessCounts(DWORD processId) {
  ProcessCounts counts;
  const ProcessHandle process(processId);
  if (process.get() == nullptr) return counts;

  DWORD handles = 0;
  // A zero count is taken as a stub's answer, and the system list is read instead; if that reading
  // fails, handles is -1 with the system-list tag.
  if (GetProcessHandleCount(process.get(), &handles) && handles != 0) {
    counts.handles = static_cast<long>(handles);
    counts.source += "handles:api";
  } else {
    counts.handles = CountHandlesInSystemList(processId);
    counts.source += "handles:system-list";
  }

  const DWORD gdi = GetGuiResources(process.get(), GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(process.get(), GR_USEROBJECTS);
  // Only the GDI figure decides: when it is zero, user also comes from the window walk, even if
  // GetGuiResources gave a nonzero USER count.
  if (gdi != 0) {
    counts.gdi = static_cast<long>(gdi);
    counts.user = static_cast<long>(user);
    counts.source += " gdi,user:api";
  } else {
    counts.gdi = CountGdiTable(process.get(), processId);
    counts.user = CountWindows(processId);
    counts.source += " gdi:table user:windows";
  }

  // Threads always come from the snapshot, with no call tried first.
  counts.threads = CountThreads(processId);

  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof(memory);
  // When the call fails, privateBytes stays zero.
  if (GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory))) {
    // Wine leaves PrivateUsage zero; PagefileUsage is the same figure on Windows.
    counts.privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
  }
  return counts;
}

namespace {

// The system's process list: Wine answers other processes' CPU times there, per thread, where
// GetProcessTimes gives it none.
std::uint64_t CpuTimeInSystemList(DWORD processId) {
  // Class 5 is the process list; a failed lookup, a failed query or a process not in the list
  // answers 0.
  const auto query = NtFunction<QuerySystem>("NtQuerySystemInformation");
  if (query == nullptr) return 0;
  std::vector<std::uint8_t> buffer(1 << 20);
  ULONG needed = 0;
  NTSTATUS status;
  // Doubles the buffer from 1 MiB while the call asks for more, up to 64 MiB; a mismatch at 64 MiB
  // ends the loop, and 0 is answered.
  while ((status = query(5, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) ==
             static_cast<NTSTATUS>(0xC0000004L) &&
         buffer.size() < (64u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return 0;
  // Records are chained by NextEntryOffset, and zero marks the last one.
  for (std::size_t at = 0;;) {
    const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
    if (reinterpret_cast<ULONG_PTR>(process->UniqueProcessId) == processId) {
      std::uint64_t total = process->UserTime.QuadPart + process->KernelTime.QuadPart;
      // A nonzero process total is used as it is; only an all-zero total leads to summing the
      // thread records that follow the process record.
      if (total != 0) return total;
      const auto* threads = reinterpret_cast<const SYSTEM_THREAD_INFORMATION*>(process + 1);
      // The first two times of a thread's record are its kernel and user time.
      for (ULONG i = 0; i < process->NumberOfThreads; ++i) {
        total += threads[i].Reserved1[0].QuadPart + threads[i].Reserved1[1].QuadPart;
      }
      return total;
    }
    if (process->NextEntryOffset == 0) return 0;
    at += process->NextEntryOffset;
  }
}

}  // namespace

// Sums kernel and user time as 64-bit counts; a failed open, a failed call or a zero sum leads to
// the system list.
std::uint64_t ProcessCpuTime(DWORD processId) {
  const ProcessHandle process(processId);
  FILETIME created{}, exited{}, kernel{}, user{};
  if (process.get() != nullptr && GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) {
    auto value = [](const FILETIME& time) {
      // Joins the two halves: high 1 and low 5 give 4294967301.
      return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    };
    if (const std::uint64_t total = value(kernel) + value(user)) return total;
  }
  return CpuTimeInSystemList(processId);
}

// Sends WM_NULL and waits up to the given time; SMTO_ABORTIFHUNG answers false at once for a
// thread the system treats as hung, and SMTO_BLOCK keeps this thread from handling other messages
// while it waits.
bool Answers(HWND window, UINT milliseconds) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, milliseconds, &result) != 0;
}
