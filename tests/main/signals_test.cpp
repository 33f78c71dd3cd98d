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

}  // namespace
