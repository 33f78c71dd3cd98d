// SPDX-License-Identifier: MIT
// Stop signals that arrive while the program is still starting up: they are
// requests from the first moment on, never a death by signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "tests/support/runbinary.h"

namespace {

// The log named by --log is opened after the fonts are read and before the
// run begins; as a named pipe it holds the program there until the test
// opens the other end, so the signal lands in start-up every time.
TEST(StopSignals, ASignalDuringStartUpEndsTheRunAsAQuitDoes) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string dir = zxtest::makeScratchDir();
    std::ofstream(dir + "/k") << "x";
    ASSERT_EQ(mkfifo((dir + "/log").c_str(), 0600), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0 || !freopen("out.txt", "w", stdout) || !freopen("err.txt", "w", stderr))
        _exit(127);
      execl(ZX_BINARY, ZX_BINARY, "--headless", "--keys", "k", "--log", "log", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    const int fd = open((dir + "/log").c_str(), O_RDONLY);  // waits for the program to open it
    ASSERT_GE(fd, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    char buf[4096];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st)) << "signal " << sig << " killed it with " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0) << sig;
    EXPECT_EQ(zxtest::readFile(dir + "/out.txt"), zxtest::kFarewell) << sig;
    EXPECT_EQ(zxtest::readFile(dir + "/err.txt"), "") << sig;
  }
}

// After the quit the text screen goes to standard output; a reader that is
// slow to take it holds the write up, and a stop signal then is still only
// a request: the write goes on and the run ends as it would have.
TEST(StopSignals, ASignalWhileTheTextScreenIsWrittenChangesNothing) {
  const std::string dir = zxtest::makeScratchDir();
  std::ofstream(dir + "/k") << "x x <Esc>";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int size = fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ASSERT_GT(size, 0);
  const std::string filler(size_t(size), '.');  // the pipe is full before the program writes
  ASSERT_EQ(write(fds[1], filler.data(), filler.size()), ssize_t(filler.size()));
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(fds[1], 1) < 0 || !freopen("err.txt", "w", stderr)) _exit(127);
    close(fds[0]);
    close(fds[1]);
    execl(ZX_BINARY, ZX_BINARY, "--headless", "--keys", "k", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  close(fds[1]);
  // The program is held in its write to the pipe.
  bool held = false;
  for (int i = 0; i < 2000 && !held; ++i) {
    // (pipe_write, or anon_pipe_write on newer kernels)
    held = zxtest::readFile("/proc/" + std::to_string(pid) + "/wchan").find("pipe_write") != std::string::npos;
    if (!held) usleep(5000);
  }
  EXPECT_TRUE(held) << "the program never waited in its write";
  ASSERT_EQ(kill(pid, SIGINT), 0);
  usleep(50000);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0);
  EXPECT_EQ(out.compare(0, filler.size(), filler), 0);
  EXPECT_EQ(out.size() < filler.size() ? "" : out.substr(filler.size()), zxtest::kFarewell);
  EXPECT_EQ(zxtest::readFile(dir + "/err.txt"), "");
}

}  // namespace
