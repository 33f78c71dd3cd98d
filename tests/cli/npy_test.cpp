// SPDX-License-Identifier: MIT
// The .npy and .npz writers, read back by numpy and Python's zipfile: the
// headers, the dtypes and shapes, the bytes of every value, rows that
// arrive interleaved, zip64 records, and archives that appear only whole.
#include "npy_test.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "cli/failure.h"
#include "cli/npy.h"
#include "clitest.h"

namespace npytest {

// Puts the imports in front of script, runs it as check.py inside dir and hands back its exit
// status with what it printed. Both files it makes are removed before it returns, so a later
// listing of dir shows just what the test itself put there.
PythonRun python(const std::string& dir, const std::string& script) {
  {
    std::ofstream s(dir + "/check.py", std::ios::binary);
    s << "import sys, zipfile\nimport numpy as np\n" << script;
  }
  // The cd lets scripts open their files by bare name. The redirection order matters: 2>&1 comes
  // after the file, so a traceback lands in check.out beside the printed text. dir stands in
  // single quotes, so a path holding a quote would break the command.
  const std::string cmd = "cd '" + dir + "' && /usr/bin/python3 check.py > check.out 2>&1";
  PythonRun r;
  const int st = std::system(cmd.c_str());
  // std::system gives a wait status, not an exit code. A shell ended by a signal has no exit code
  // and becomes -1, which no exit code from 0 to 255 can equal.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // Must be read before the removal below.
  r.out = zxtest::readFile(dir + "/check.out");
  std::remove((dir + "/check.py").c_str());
  std::remove((dir + "/check.out").c_str());
  return r;
}

}  // namespace npytest

namespace {

using zx::cli::NpyArray;
using zx::cli::NpyWriter;
using zx::cli::NpzWriter;

// The values the arrays hold, made the same way in Python: element k of
// each dtype.
double f8(int k) { return k % 7 == 3 ? std::numeric_limits<double>::quiet_NaN() : (k - 5) * 0.1 + 1e-300 * k; }
// Wraps round the whole int16 range: k = 0 gives -32768, and k = 66 gives 65802 % 65536 - 32768 =
// -32502.
int16_t i2(int k) { return int16_t(k * 997 % 65536 - 32768); }
// k = 7 gives 259 % 256 = 3.
uint8_t u1(int k) { return uint8_t(k * 37 % 256); }

// Each formula has to keep the operand order of its C++ twin, because expect() compares bytes and
// a regrouped sum may round differently. Bytes also let NaN match, which == would not: f8 is NaN
// at k = 3, 10, 17 and so on.
const char* const kPythonValues =
    "def f8(k): return np.nan if k % 7 == 3 else (k - 5) * 0.1 + 1e-300 * k\n"
    "def i2(k): return k * 997 % 65536 - 32768\n"
    "def u1(k): return k * 37 % 256\n"
    "def expect(a, dtype, shape, fn):\n"
    "    assert a.dtype == np.dtype(dtype), (a.dtype, dtype)\n"
    "    assert a.shape == shape, (a.shape, shape)\n"
    "    want = np.array([fn(k) for k in range(a.size)], dtype=dtype).reshape(shape)\n"
    "    assert a.tobytes() == want.tobytes(), (a, want)\n";

// Writes an array of the shape, its rows one at a time.
void writearray(FILE* f, const NpyArray& a) {
  NpyWriter w(f, "test.npy", a);
  // Elements in one row, a row being one step of the first dimension: shape {2, 3, 4} of |u1 has
  // 12 bytes a row, so 12 elements, while {17} has one.
  const int per = int(w.rowbytes() / uint64_t(zx::cli::npyelementsize(a.dtype)));
  // Counts on across rows and is not reset, which gives the last-index-fastest order that
  // reshape() expects in Python.
  int k = 0;
  // Shape {0, 3} never enters this loop; the file is then the header alone, closed by finish().
  for (uint64_t r = 0; r < a.shape[0]; ++r) {
    std::vector<unsigned char> row(w.rowbytes());
    for (int e = 0; e < per; ++e, ++k) {
      if (a.dtype == "<f8") {
        const double v = f8(k);
        std::memcpy(&row[size_t(e) * 8], &v, 8);
      } else if (a.dtype == "<i2") {
        const int16_t v = i2(k);
        std::memcpy(&row[size_t(e) * 2], &v, 2);
      } else {
        row[size_t(e)] = u1(k);
      }
    }
    w.rows(row.data());
  }
  w.finish();
}

// The comma after each number is needed for one dimension: "(17,)" is a tuple in Python, while
// "(17)" is just a number and would not equal a.shape.
std::string pyshape(const std::vector<uint64_t>& s) {
  std::string t = "(";
  for (uint64_t n : s) t += std::to_string(n) + ",";
  return t + ")";
}

// Names the Python function that makes the values of a dtype; it has to choose as writearray()
// does, where what is neither <f8 nor <i2 is written as u1.
std::string fnof(const std::string& dtype) { return dtype == "<f8" ? "f8" : dtype == "<i2" ? "i2" : "u1"; }

// Besides the plain shapes these hold the edges: a single element, no rows at all, and ten
// dimensions.
const NpyArray kArrays[] = {
    {"<f8", {3, 4}},      {"<f8", {17}},  {"<i2", {5}},     {"<i2", {2, 70}},
    {"|u1", {2, 3, 4}},   {"|u1", {1}},   {"<f8", {0, 3}},  {"|u1", {4, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

TEST(NpyTest, NumpyLoadsEveryDtypeAndShapeWithItsValues) {
  const std::string dir = zxtest::makeScratchDir();
  // The checks for all arrays gather in one script, so Python starts once, after the last file is
  // closed.
  std::string script = kPythonValues;
  for (size_t i = 0; i < std::size(kArrays); ++i) {
    const NpyArray& a = kArrays[i];
    const std::string name = "a" + std::to_string(i) + ".npy";
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_TRUE(f);
    writearray(f, a);
    ASSERT_EQ(std::fclose(f), 0);
    // The data starts at a multiple of 64 bytes, after a line break.
    const std::string h = NpyWriter::header(a);
    EXPECT_EQ(h.size() % 64, 0u) << h;
    EXPECT_EQ(h.back(), '\n');
    // The doubled backslashes leave the escapes for Python to read. The eight bytes are the
    // format's magic followed by version 1.0.
    script += "with open('" + name + "', 'rb') as f: assert f.read(8) == b'\\x93NUMPY\\x01\\x00'\n";
    script += "expect(np.load('" + name + "'), '" + a.dtype + "', " + pyshape(a.shape) + ", " + fnof(a.dtype) + ")\n";
  }
  // "ok" is printed only when every assert before it held. Comparing the whole output also catches
  // a numpy warning, since errors go to the same file.
  const auto r = npytest::python(dir, script + "print('ok')\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");
}

TEST(NpyTest, MistakesOfTheCallerAreCaught) {
  EXPECT_THROW(NpyWriter::header({"<c16", {2}}), std::invalid_argument);
  EXPECT_THROW(NpyWriter::header({"<f8", {}}), std::invalid_argument);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(f);
  // Two rows are declared and one is written, so finish() must refuse. Two more would make three,
  // so rows() must refuse as well.
  NpyWriter w(f, "t.npy", {"<i2", {2}});
  const int16_t v[3] = {1, 2, 3};
  w.rows(v);
  EXPECT_THROW(w.finish(), std::logic_error);
  EXPECT_THROW(w.rows(v, 2), std::logic_error);
  std::fclose(f);
}

// Three members whose rows come one of each in turn, as a command computes
// them column by column, and a fourth written all at once.
void writearchive(const std::string& path, uint64_t zip64from, int width, int measure) {
  // row() addresses members by their place in this list: 0 is h, 1 value, 2 count, 3 mask.
  NpzWriter z(path, false,
              {{"h", {"<f8", {uint64_t(width)}}},
               {"value", {"<f8", {uint64_t(width), uint64_t(measure)}}},
               {"count", {"<i2", {uint64_t(width)}}},
               {"mask", {"|u1", {3, 2}}}},
              zip64from);
  // Runs on through all of value's rows, while h and count use i. With measure 5, row 2 of value
  // starts at f8(10).
  int k = 0;
  for (int i = 0; i < width; ++i) {
    const double h = f8(i);
    z.row(0, &h);
    std::vector<double> values(static_cast<size_t>(measure));
    for (double& v : values) v = f8(k++);
    z.row(1, values.data());
    const int16_t c = i2(i);
    z.row(2, &c);
  }
  const uint8_t mask[6] = {u1(0), u1(1), u1(2), u1(3), u1(4), u1(5)};
  z.row(3, mask, 3);
  z.finish();
}

TEST(NpzTest, NumpyLoadsTheMembersAndZipfileFindsTheirCrcs) {
  // zip64from 0 puts every size and offset in zip64 records.
  for (const uint64_t zip64from : {NpzWriter::kZip64From, uint64_t(0), uint64_t(200)}) {
    const std::string dir = zxtest::makeScratchDir();
    // With a limit of 200 the sizes fall on both sides: value has 9 * 5 * 8 = 360 bytes of data,
    // mask only 6 after its header.
    writearchive(dir + "/out.npz", zip64from, 9, 5);
    EXPECT_EQ(clitest::entries(dir), std::vector<std::string>{"out.npz"}) << "the scratch files are gone";
    // testzip() returns None when each member's bytes match its stored CRC. The file names carry
    // .npy, which np.load drops again for the keys.
    const auto r = npytest::python(
        dir, std::string(kPythonValues) +
                 "with zipfile.ZipFile('out.npz') as z:\n"
                 "    assert z.testzip() is None\n"
                 "    assert [i.compress_type for i in z.infolist()] == [zipfile.ZIP_STORED] * 4\n"
                 "    print(' '.join(i.filename for i in z.infolist()))\n"
                 "d = np.load('out.npz')\n"
                 "expect(d['h'], '<f8', (9,), f8)\n"
                 "expect(d['value'], '<f8', (9, 5), f8)\n"
                 "expect(d['count'], '<i2', (9,), i2)\n"
                 "expect(d['mask'], '|u1', (3, 2), u1)\n");
    EXPECT_EQ(r.status, 0) << zip64from << r.out;
    EXPECT_EQ(r.out, "h.npy value.npy count.npy mask.npy\n") << zip64from;
    // A second reader agrees on the records.
    EXPECT_EQ(std::system(("unzip -tqq '" + dir + "/out.npz'").c_str()), 0) << zip64from;
  }
}

TEST(NpzTest, TheSameArraysMakeTheSameArchive) {
  const std::string dir = zxtest::makeScratchDir();
  writearchive(dir + "/a.npz", NpzWriter::kZip64From, 4, 3);
  writearchive(dir + "/b.npz", NpzWriter::kZip64From, 4, 3);
  const std::string a = zxtest::readFile(dir + "/a.npz");
  // Without this, two empty reads would count as equal archives.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, zxtest::readFile(dir + "/b.npz"));
}

TEST(NpzTest, AnArchiveLeftUnfinishedOrWhoseNameIsTakenLeavesNothing) {
  const std::string dir = zxtest::makeScratchDir();
  {
    // One of two rows is written and finish() is not called; the closing brace destroys the
    // writer, which has to clean up before the folder is listed.
    NpzWriter z(dir + "/out.npz", false, {{"h", {"<f8", {2}}}});
    const double v = 1;
    z.row(0, &v);
  }
  EXPECT_TRUE(clitest::entries(dir).empty());

  { std::ofstream(dir + "/taken.npz") << "mine"; }
  // The name is already taken here, yet the constructor does not object; the refusal comes from
  // finish(), when the archive would get its name.
  NpzWriter z(dir + "/taken.npz", false, {{"h", {"<f8", {1}}}});
  const double v = 1;
  z.row(0, &v);
  try {
    z.finish();
    ADD_FAILURE() << "finished over a file";
  } catch (const zx::cli::Failure& f) {
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.message, "cannot write " + dir + "/taken.npz: it exists now (use --force to replace it)");
  }
  EXPECT_EQ(zxtest::readFile(dir + "/taken.npz"), "mine");
  // z is still alive at this point, so the failed finish() has to leave no scratch name behind
  // without waiting for the destructor.
  EXPECT_EQ(clitest::entries(dir), std::vector<std::string>{"taken.npz"});
}

}  // namespace
