#pragma once

// The hand-built COM objects live in process-heap blocks: counting the heap's busy blocks before
// and after a piece of work shows whether everything it made was freed. For GoogleTest suites
// only, which is why it is all here: including it is what sets the heap at rest before the tests.

#include <windows.h>

#include <gtest/gtest.h>

inline int ProcessHeapBusyBlocks() {
  const HANDLE heap = GetProcessHeap();
  int busy = 0;
  HeapLock(heap);
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++busy;
  }
  HeapUnlock(heap);
  return busy;
}

// Expects, when it goes, as many busy process-heap blocks as when it came.
class HeapBalance {
 public:
  HeapBalance() : before_(ProcessHeapBusyBlocks()) {}
  ~HeapBalance() { EXPECT_EQ(ProcessHeapBusyBlocks(), before_) << "process-heap blocks left behind"; }
  HeapBalance(const HeapBalance&) = delete;
  HeapBalance& operator=(const HeapBalance&) = delete;

 private:
  int before_;
};

// GoogleTest starts a thread of its own the first time a thread of the tests uses one of its
// thread-locals (the registry's watcher of that thread; SCOPED_TRACE is one such use), and the new
// thread takes a few process-heap blocks when it first runs, whenever the scheduler gets to it.
// Before the first test, start it from the main thread and wait until the count has held still
// for 100 ms, so that no balance counts that thread's start as the code's.
class HeapAtRest : public ::testing::Environment {
 public:
  void SetUp() override {
    { SCOPED_TRACE("starts GoogleTest's watcher of this thread"); }
    int last = ProcessHeapBusyBlocks();
    for (DWORD still = 0, waited = 0; still < 100 && waited < 5000; waited += 10) {
      Sleep(10);
      const int now = ProcessHeapBusyBlocks();
      still = now == last ? still + 10 : 0;
      last = now;
    }
  }
};

// Once per program, however many of its files include this.
inline ::testing::Environment* const g_heapAtRest = ::testing::AddGlobalTestEnvironment(new HeapAtRest);
