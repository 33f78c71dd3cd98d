// SPDX-License-Identifier: MIT
// The save command: the first free number, names that anything at all
// already goes by, and the two lines that tell the outcome.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "params/params.h"
#include "display/pixels.h"
#include "export/gif.h"
#include "export/save.h"
#include "exporttest.h"
#include "gifcheck.h"
#include "tests/support/runbinary.h"

namespace {

namespace fs = std::filesystem;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Everything in the directory, as names and what they are (links not
// followed, file contents read).
std::map<std::string, std::string> listing(const std::string& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink()) m[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) m[name] = "directory";
    else m[name] = "file " + zxtest::readFile(e.path().string());
  }
  return m;
}

class Save : public zxtest::ExportTest {
 protected:
  void picture() {
    enter(0x101);
    zx::cls(40);
    fore_ = messageColor();
  }
  std::string name(int n) { return "zorpin0" + std::to_string(n) + ".gif"; }
  int fore_ = 0;
};

TEST_F(Save, FillsTheFirstGap) {
  picture();
  writeText(name(1), "one");
  writeText(name(3), "three");
  save();
  EXPECT_EQ(zx::saveflag, 1);
  EXPECT_STREQ(zx::gifname, "zorpin02.gif");
  EXPECT_EQ(cells(5, 14, 32, fore_), "  Image saved as zorpin02.gif;  ");
  EXPECT_EQ(cells(5, 15, 32, fore_), "  Limit: 9 zorpin0X.gif files.  ");
  EXPECT_TRUE(zxtest::decodeGif(name(2)).ok);
  EXPECT_EQ(zxtest::readFile(name(1)), "one");
  EXPECT_EQ(zxtest::readFile(name(3)), "three");
}

// A name is taken by whatever goes by it: a link that points nowhere, a
// directory, a file nobody may read, a link to a file elsewhere. None of
// them is written to or through.
TEST_F(Save, AnyEntryTakesTheName) {
  picture();
  const std::string outside = zxtest::makeScratchDir();
  writeText(outside + "/precious", "keep");
  ASSERT_EQ(symlink((outside + "/nowhere.gif").c_str(), name(1).c_str()), 0);
  ASSERT_EQ(mkdir(name(2).c_str(), 0755), 0);
  writeText(name(3), "secret");
  ASSERT_EQ(chmod(name(3).c_str(), 0), 0);
  ASSERT_EQ(symlink((outside + "/precious").c_str(), name(4).c_str()), 0);
  const auto was = listing(dir_);

  save();
  EXPECT_EQ(zx::saveflag, 1);
  EXPECT_STREQ(zx::gifname, "zorpin05.gif");
  auto now = listing(dir_);
  ASSERT_EQ(now.erase(name(5)), 1u);
  EXPECT_EQ(now, was);
  EXPECT_FALSE(fs::exists(outside + "/nowhere.gif"));
  EXPECT_EQ(zxtest::readFile(outside + "/precious"), "keep");
  fs::remove_all(outside);
}

// Created new or not at all: a name that something took after the search
// (a file, a dangling link, a link to a file) is left as it is.
TEST_F(Save, CreatesOnlyANewFile) {
  const std::string outside = zxtest::makeScratchDir();
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    writeText(outside + "/target", "keep");
    ::unlink(zx::gifname);
    if (kind == 0) {
      writeText(zx::gifname, "old");
    } else {
      const std::string to = outside + (kind == 1 ? "/new.gif" : "/target");
      ASSERT_EQ(symlink(to.c_str(), zx::gifname), 0);
    }
    EXPECT_EQ(zx::createnew(zx::gifname), nullptr);
    if (kind == 0) {
      EXPECT_EQ(zxtest::readFile(zx::gifname), "old");
    }
    EXPECT_FALSE(fs::exists(outside + "/new.gif"));
    EXPECT_EQ(zxtest::readFile(outside + "/target"), "keep");
  }
  fs::remove_all(outside);
}

TEST_F(Save, AllNineTakenChangesNothing) {
  picture();
  for (int n = 1; n <= 9; ++n) {
    if (n == 5) {
      ASSERT_EQ(symlink("nowhere", name(n).c_str()), 0);
    } else {
      writeText(name(n), "file " + std::to_string(n));
    }
  }
  const auto was = listing(dir_);
  const std::vector<uint8_t> before = screen();
  host.setKeys({0x1C0D});
  zx::save2gif();
  EXPECT_EQ(zx::saveflag, 2);
  EXPECT_STREQ(zx::gifname, "zorpin09.gif") << "the number stays a digit";
  EXPECT_EQ(listing(dir_), was);
  EXPECT_EQ(host.keysLeft(), 1u) << "no key awaited";
  EXPECT_TRUE(host.events.empty()) << "no chime";
  EXPECT_EQ(cells(5, 14, 32, fore_), "  9  zorpin0X.gif files exist.  ");
  EXPECT_EQ(cells(5, 15, 32, fore_), "  Rename some and try again.    ");
  // No stripes and no cleared box: outside rows 14 and 15 the picture stays.
  const std::vector<uint8_t> after = screen();
  for (size_t i = 0; i < before.size(); ++i) {
    const size_t y = i / 640;
    if (y >= 13 * 16 && y < 15 * 16) continue;
    ASSERT_EQ(after[i], before[i]) << "(" << i % 640 << ", " << y << ")";
  }
}

TEST_F(Save, TenthSaveFindsNoName) {
  picture();
  for (int n = 1; n <= 9; ++n) {
    zx::cls(40);
    save();
    ASSERT_EQ(zx::saveflag, 1) << n;
    ASSERT_EQ(cells(5, 14, 32, fore_), "  Image saved as " + name(n) + ";  ");
  }
  save();
  EXPECT_EQ(zx::saveflag, 2);
  EXPECT_EQ(cells(5, 14, 32, fore_), "  9  zorpin0X.gif files exist.  ");
  EXPECT_EQ(cells(5, 15, 32, fore_), "  Rename some and try again.    ");
  for (int n = 1; n <= 9; ++n) EXPECT_TRUE(zxtest::decodeGif(name(n)).ok) << n;
}

// The directory went away under the program: the name looks free, but
// nothing can be created there.
TEST_F(Save, CannotCreateTheFile) {
  picture();
  const std::string gone = dir_ + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  host.setKeys({0x1C0D});
  zx::save2gif();
  EXPECT_EQ(zx::saveflag, 3);
  EXPECT_EQ(host.keysLeft(), 1u) << "the encoder did not run";
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(pc().vga().readPixel(0, 0), 40) << "no stripes";
  EXPECT_EQ(cells(5, 13, 32, fore_), std::string(32, ' '));
  EXPECT_EQ(cells(5, 14, 32, fore_), std::string(32, ' '));
  EXPECT_EQ(cells(5, 15, 32, fore_), "  Couldn't open a save file.    ");
  EXPECT_EQ(cells(5, 16, 32, fore_), std::string(32, ' '));
  EXPECT_EQ(cells(4, 14, 1, fore_), "?") << "the box starts at column 5";
  EXPECT_EQ(cells(37, 14, 1, fore_), "?") << "and is 32 cells wide";
}

}  // namespace
