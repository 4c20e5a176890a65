/*
 * Checks the running count of memory in use and the new-handler that reports it. The last test
 * exhausts the heap in a child process and then reads the log that the child left behind.
 */
#include "base/memory_tally.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "base/log.h"
#include "base/platform_posix.h"
#include "base/run_failure.h"
#include "support/temp_dir.h"

namespace {

TEST(MemoryTallyTest, AddsAndWrapsAsUnsigned32Bits) {
  MemoryTally tally;
  EXPECT_EQ(tally.get(), 0u);
  tally.add(84);
  tally.add(40);
  tally.add(-8);
  EXPECT_EQ(tally.get(), 116u);
  // 84 + 40 - 8 = 116, so this goes one below zero and wraps to the highest 32-bit value.
  tally.add(-117);
  EXPECT_EQ(tally.get(), 0xFFFFFFFFu);
  tally.add(2);
  EXPECT_EQ(tally.get(), 1u);
  tally.add(0xFFFFFFFFll);
  EXPECT_EQ(tally.get(), 0u);
}

TEST(MemoryTallyTest, ProgramTallyIsOneForTheWholeRun) {
  MemoryTally& tally = ProgramMemoryTally();
  // Compared as a difference, because other code in the process may have added to this shared
  // tally.
  uint32_t before = tally.get();
  ProgramMemoryTally().add(5);
  EXPECT_EQ(&tally, &ProgramMemoryTally());
  EXPECT_EQ(tally.get(), before + 5);
  tally.add(-5);
}

#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_ASAN 1
#endif
#endif

TEST(MemoryTallyDeathTest, ExhaustedHeapLogsTheTallyAndEndsTheRun) {
#ifdef KORVEX_ASAN
  GTEST_SKIP() << "the address sanitizer reports huge allocations itself";
#else
  // The fast style forks and runs only the statement, so parent and child share log_path; the
  // threadsafe style would rerun the test and construct another ScopedTempDir.
  GTEST_FLAG_SET(death_test_style, "fast");
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string log_path = dir.Child("korvex.log");
  // Exit codes 99 and 0 mark a log that did not open and an allocation that returned; neither
  // matches kExitOutOfMemory.
  EXPECT_EXIT(
      {
        PosixPlatform platform;
        Console console(platform, false);
        Log log(platform, console);
        LogSwitchTable t{};
        t[kModKorvex][kLevelMajor] = 1;
        log.SetSwitches(t);
        if (!log.Open(log_path)) std::_Exit(99);
        SetActiveLog(&log);
        SetOutOfMemoryLine(&platform, "krvxw");
        MemoryTally tally;
        tally.add(12345);
        InstallNewHandler(tally);
        volatile size_t huge = static_cast<size_t>(1) << 62;
        void* p = ::operator new(huge);
        ::operator delete(p);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitOutOfMemory), "^krvxw: out of memory\n$");
  PosixPlatform platform;
  std::string log = ReadWholeFile(platform, log_path).value_or("");
  EXPECT_NE(log.find(" KVX0 MEMORY: used 12345, and nothing left!\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" KVX0 krvxw: out of memory\r\n"), std::string::npos) << log;
#endif
}

}  // namespace
