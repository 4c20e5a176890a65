// On a real disk and with real processes: the copy an add works on, and the
// process group a command runs in, which ends with us.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/platform_posix.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. WaitForPids relies on this while the pid
// file does not exist yet.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteHostFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(CopyToNewTest, CreatesTheCopyItselfAndNeverFollowsALink) {
  struct Row {
    const char* name;
    void (*plant)(const std::string& dst, const std::string& victim);
  } rows[] = {
      {"nothing there", [](const std::string&, const std::string&) {}},
      {"a stale copy",
       [](const std::string& dst, const std::string&) { WriteHostFile(dst, "st"); }},
      {"a link to a victim",
       [](const std::string& dst, const std::string& victim) {
         ASSERT_EQ(symlink(victim.c_str(), dst.c_str()), 0);
       }},
      {"a dangling link",
       [](const std::string& dst, const std::string& victim) {
         // The link's target, victim.new, does not exist. A create that followed the link would
         // bring it into being, which the last check of the loop looks for.
         ASSERT_EQ(symlink((victim + ".new").c_str(), dst.c_str()), 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string src = dir.Child("FOO.ZIP"), dst = dir.Child(".krvx-FOO.ZIP");
    const std::string victim = dir.Child("victim");
    WriteHostFile(src, std::string("PK\x03\x04 archive"));
    // Set outright, since the umask would otherwise decide the mode the copy is compared with.
    ASSERT_EQ(chmod(src.c_str(), 0640), 0);
    WriteHostFile(victim, "secret");
    row.plant(dst, victim);
    PosixPlatform platform;
    ASSERT_TRUE(platform.CopyToNew(src, dst));
    struct stat st;
    // lstat looks at dst itself. stat would follow a link left there and report the victim as a
    // regular file.
    ASSERT_EQ(lstat(dst.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadHostFile(dst), std::string("PK\x03\x04 archive"));
    EXPECT_EQ(ReadHostFile(victim), "secret");
    EXPECT_FALSE(fs::exists(victim + ".new"));
  }
}

TEST(CopyToNewTest, FailsWithoutBlockingAndLeavesNoCopy) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  PosixPlatform platform;
  const std::string dst = dir.Child("copy");
  EXPECT_FALSE(platform.CopyToNew(dir.Child("missing"), dst));
  EXPECT_EQ(platform.LastErrorText(), "No such file or directory");
  ASSERT_EQ(mkfifo(dir.Child("fifo").c_str(), 0600), 0);
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here.
  EXPECT_FALSE(platform.CopyToNew(dir.Child("fifo"), dst));
  EXPECT_FALSE(fs::exists(dst));
  // A directory in the copy's place is not ours to remove.
  WriteHostFile(dir.Child("src"), "x");
  fs::create_directory(dst);
  EXPECT_FALSE(platform.CopyToNew(dir.Child("src"), dst));
  EXPECT_TRUE(fs::is_directory(dst));
}

TEST(CommandGroupTest, ACommandRunsInAProcessGroupOfItsOwn) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  PosixPlatform platform;
  const std::string out = dir.Child("out");
  // Field 5 of /proc/PID/stat is the process group.
  EXPECT_EQ(platform.RunCommand("echo $$ $(cut -d' ' -f5 /proc/$$/stat) > '" + out + "'", "", {}),
            0);
  std::istringstream got(ReadHostFile(out));
  long pid = 0, group = 0;
  got >> pid >> group;
  EXPECT_EQ(pid, group);
  EXPECT_NE(group, static_cast<long>(getpgrp()));
}

// Alive and not a zombie.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name stands in parentheses and may hold spaces or a ')' itself, so the state
  // letter is counted from the last ')': in "12 (a) b) S" it is two characters further on.
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// Polls for up to 500 times 10 ms, about five seconds, and gives an empty list if the pids do not
// appear by then.
std::vector<pid_t> WaitForPids(const std::string& path, size_t count) {
  for (int i = 0; i < 500; ++i) {
    std::istringstream in(ReadHostFile(path));
    std::vector<pid_t> pids;
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    if (pids.size() >= count) return pids;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

// Polls, because a killed process takes a moment to go. Its limit of about five seconds is far
// below the sleep's 60, so the sleep cannot pass by ending on its own.
bool AllGone(const std::vector<pid_t>& pids) {
  for (int i = 0; i < 500; ++i) {
    bool any = false;
    for (pid_t pid : pids) any = any || Running(pid);
    if (!any) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A run in a child process of the test runs a command that starts a sleep
// which ignores SIGTERM and writes both pids; then the run gets SIG.
void KillTheRunDuringACommand(int sig, bool catch_interrupts) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string pids_path = dir.Child("pids");
  // An ignored signal stays ignored across exec, and exec makes $! the pid of the sleep itself.
  // Both pids go to a side file that mv then renames, so the reader cannot find a half-written
  // list. The final wait keeps the shell alive until the signal comes.
  const std::string line = "(trap '' TERM; exec sleep 60) & echo $! > '" + pids_path +
                           ".part'; echo $$ >> '" + pids_path + ".part'; mv '" + pids_path +
                           ".part' '" + pids_path + "'; wait";
  pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    if (catch_interrupts) PosixPlatform::CatchInterrupts();
    PosixPlatform platform;
    // _exit keeps the child from returning into the test runner and running the remaining tests a
    // second time.
    _exit(platform.RunCommand(line, "", {}) & 0xFF);
  }
  const std::vector<pid_t> pids = WaitForPids(pids_path, 2);
  ASSERT_EQ(pids.size(), 2u);
  ASSERT_EQ(kill(run, sig), 0);
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  if (catch_interrupts) {
    // The run goes on after the command, which ended on the SIGTERM it got.
    ASSERT_TRUE(WIFEXITED(status));
    // 128 + 15 is 143, which fits the byte an exit status can carry. An exit code at all shows
    // that the run outlived the signal.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  } else {
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  EXPECT_TRUE(AllGone(pids)) << "the command's processes outlived the run";
}

TEST(CommandGroupTest, WhatACommandStartedEndsWhenTheRunIsKilled) {
  KillTheRunDuringACommand(SIGKILL, false);
}

TEST(CommandGroupTest, AnInterruptEndsTheCommandAndWhatItStarted) {
  KillTheRunDuringACommand(SIGTERM, true);
}

}  // namespace
