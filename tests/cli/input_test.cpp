// SPDX-License-Identifier: MIT
// What render and atlas read their parameters from: a PNG's text chunks
// wherever they stand, or a refusal in one line; parameter files of a
// bounded size, never a pipe left waiting; and nothing from a file echoed
// to the terminal raw.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/quote.h"
#include "clitest.h"

namespace {

using clitest::entries;
using clitest::lines;
using zxtest::readFile;

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A PNG as its chunks, to be taken apart and put together again.
struct Chunk {
  std::string type, data;
};

std::vector<Chunk> chunksof(const std::string& png) {
  std::vector<Chunk> out;
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto* b = reinterpret_cast<const unsigned char*>(png.data() + at);
    const size_t n = size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3];
    out.push_back({png.substr(at + 4, 4), png.substr(at + 8, n)});
    at += 12 + n;
  }
  return out;
}

std::string bigendian(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string pngof(const std::vector<Chunk>& chunks) {
  std::string out = "\x89PNG\r\n\x1a\n";
  for (const auto& c : chunks) {
    const std::string typed = c.type + c.data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
    out += bigendian(uint32_t(c.data.size())) + typed + bigendian(uint32_t(crc));
  }
  return out;
}

// A zlib stream of text, or of n zero bytes when text is empty.
std::string deflated(const std::string& text, size_t zeros = 0) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string out;
  std::vector<unsigned char> in(text.begin(), text.end()), buf(1 << 16);
  if (text.empty()) in.assign(1 << 20, 0);
  size_t left = text.empty() ? zeros : text.size();
  for (;;) {
    const size_t k = std::min(left, in.size());
    z.next_in = in.data();
    z.avail_in = uInt(k);
    left -= k;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int r;
    do {
      z.next_out = buf.data();
      z.avail_out = uInt(buf.size());
      r = deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (r == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

Chunk text(const std::string& key, const std::string& value) { return {"tEXt", key + '\0' + value}; }
Chunk ztext(const std::string& key, const std::string& zlib) { return {"zTXt", key + '\0' + '\0' + zlib}; }
Chunk itext(const std::string& key, const std::string& value, bool compress) {
  return {"iTXt", key + '\0' + char(compress) + '\0' + "en" + '\0' + '\0' + (compress ? deflated(value) : value)};
}

// The chunks with the one of key changed by f (or dropped when f says so).
std::vector<Chunk> withchunk(std::vector<Chunk> chunks, const std::string& key,
                             const std::function<std::vector<Chunk>(const Chunk&)>& f) {
  std::vector<Chunk> out;
  for (const auto& c : chunks) {
    if (c.type == "tEXt" && c.data.compare(0, key.size() + 1, key + '\0') == 0) {
      for (const auto& d : f(c)) out.push_back(d);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string valueof(const Chunk& c) { return c.data.substr(c.data.find('\0') + 1); }

// The run's one line: status 2, nothing on standard output, no file left,
// the words expected, and no byte a terminal would act on.
void refusedinoneline(const zxtest::RunResult& r, const std::string& says, const std::string& what) {
  EXPECT_EQ(r.status, 2) << what << ": " << r.err;
  EXPECT_EQ(lines(r.err), 1) << what << ": " << r.err;
  EXPECT_NE(r.err.find(says), std::string::npos) << what << ": " << r.err;
  EXPECT_EQ(r.out, "") << what;
  for (char c : r.err.substr(0, r.err.size() - 1))
    EXPECT_TRUE(uint8_t(c) >= 0x20 && c != 0x7F) << what << ": a raw byte " << int(uint8_t(c)) << " in " << r.err;
}

// zorpinex ARGS in dir, given 20 seconds: a run that waits on a pipe
// fails rather than holding the tests up. Its standard error only.
zxtest::RunResult timed(const std::string& dir, const std::vector<std::string>& args) {
  std::string command = "cd '" + dir + "' && exec timeout 20 '" + ZX_BINARY + "'";
  for (const auto& a : args) command += " '" + a + "'";
  int status = 0;
  zxtest::RunResult r;
  r.err = clitest::shell(command + " 2>&1 >/dev/null", status);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool haveconvert() {
  int status = 0;
  clitest::shell("command -v convert >/dev/null 2>&1", status);
  return status == 0;
}

TEST(InputTest, EchoedTextIsPrintableAndALongOneIsCut) {
  const std::string e = "\xC3\xA9";  // é: printable UTF-8 stays as it is
  const struct {
    std::string in, quoted;
  } cases[] = {
      {"3", "'3'"},
      {"\x1b]0;x\x07", "'\\x1B]0;x\\x07'"},
      {std::string("a\0b\x7f", 4), "'a\\x00b\\x7F'"},
      {e + "\xC2\x9B" + "\xC3", "'" + e + "\\xC2\\x9B\\xC3'"},  // a C1 control, a cut character
      {std::string(60, 'y'), "'" + std::string(60, 'y') + "'"},
      {std::string(61, 'y'), "'" + std::string(60, 'y') + "...' (61 bytes)"},
      // Sixty characters, not sixty bytes, and never half of one.
      {std::string(59, 'y') + e + e, "'" + std::string(59, 'y') + e + "...' (63 bytes)"},
      {std::string(59, 'y') + "\x1b\x1b", "'" + std::string(59, 'y') + "\\x1B...' (61 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(zx::cli::quoted(c.in), c.quoted) << c.in;
  // A reader's message: what stands between its first and last apostrophe
  // is the one value it echoes, apostrophes and all.
  EXPECT_EQ(zx::cli::tidied("line 1: h: 'it's\x1b' is not a number"), "line 1: h: 'it's\\x1B' is not a number");
  EXPECT_EQ(zx::cli::tidied("line 2: h given twice\x07"), "line 2: h given twice\\x07");
}

TEST(InputTest, FromReadsEveryParameterWhereverItStandsOrRefusesThePicture) {
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_EQ(clitest::render(dir, {"--size", "8x6", "--xside", "3", "--quiet", "-o", "orig.png"}).status, 0);
  const std::string orig = readFile(dir + "/orig.png");
  const std::vector<Chunk> chunks = chunksof(orig);
  std::vector<Chunk> ours, others, after;
  for (const auto& c : chunks) (c.type == "tEXt" ? ours : others).push_back(c);
  // Every text chunk after the image data, as ImageMagick writes them.
  for (const auto& c : others) {
    if (c.type == "IEND") after.insert(after.end(), ours.begin(), ours.end());
    after.push_back(c);
  }
  auto xside = [&](const std::function<std::vector<Chunk>(const Chunk&)>& f) {
    return pngof(withchunk(chunks, "xside", f));
  };
  auto valued = [&](const std::string& v) {
    return xside([&](const Chunk&) { return std::vector<Chunk>{text("xside", v)}; });
  };
  // 1,000 others before ours, one of them a compressed 100 MB.
  std::vector<Chunk> crowded = {chunks[0]};
  for (int i = 0; i < 1000; ++i) crowded.push_back(text("Comment" + std::to_string(i), "a note of another program"));
  crowded.push_back(ztext("Raw profile", deflated("", size_t(100) << 20)));
  crowded.insert(crowded.end(), chunks.begin() + 1, chunks.end());
  std::string damagedcrc = orig, damageddata = orig;
  damagedcrc[orig.find("xside") + 6] = '4';  // "3" becomes "4" under the old checksum
  const size_t idat = orig.find("IDAT");
  damageddata[idat + 6] = char(damageddata[idat + 6] ^ 1);
  const std::string ours100mb = deflated("", size_t(100) << 20);

  const struct {
    const char* what;
    std::string bytes;
    std::string says;  // empty: read, with xside 3
  } cases[] = {
      {"text after the image data", pngof(after), ""},
      {"1,000 other chunks first", pngof(crowded), ""},
      {"zTXt", xside([](const Chunk& c) { return std::vector<Chunk>{ztext("xside", deflated(valueof(c)))}; }), ""},
      {"iTXt", xside([](const Chunk& c) { return std::vector<Chunk>{itext("xside", valueof(c), false)}; }), ""},
      {"compressed iTXt", xside([](const Chunk& c) { return std::vector<Chunk>{itext("xside", valueof(c), true)}; }),
       ""},
      {"a checksum that is wrong", damagedcrc, "orig.png is damaged (the checksum of its tEXt chunk is wrong)"},
      {"damaged image data", damageddata, "is damaged (the checksum of its IDAT chunk is wrong)"},
      {"cut in its image data", orig.substr(0, idat + 10), "is damaged (it ends before its last chunk)"},
      {"a zTXt of 100 MB",
       xside([&](const Chunk&) { return std::vector<Chunk>{ztext("xside", ours100mb)}; }),
       "its text chunks come to more than 1 MiB, the most read from one file"},
      {"a zTXt that does not inflate", xside([](const Chunk&) { return std::vector<Chunk>{ztext("xside", "junk")}; }),
       "is damaged (its zTXt chunk 'xside' does not inflate)"},
      {"a comment in a value", valued("3#junk"), "orig.png: xside: '3#junk' is not a number"},
      {"a blank before a value", valued(" 3"), "orig.png: xside: ' 3' is not a number"},
      {"a value twice",
       xside([](const Chunk& c) { return std::vector<Chunk>{c, c}; }), "orig.png: xside given twice"},
      {"the terminal's title", valued("\x1b]0;owned\x07"), "xside: '\\x1B]0;owned\\x07' is not a number"},
      {"a long value", valued(std::string(300, 'y')),
       "xside: '" + std::string(60, 'y') + "...' (300 bytes) is not a number"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "in" + std::to_string(n++) + ".png";
    write(dir + "/" + name, c.bytes);
    const auto before = entries(dir);
    const auto r = clitest::render(dir, {"--from", name, "--quiet", "--write-params", "p.txt"});
    if (c.says.empty()) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
      EXPECT_NE(readFile(dir + "/p.txt").find("\nxside = 3\nycorner"), std::string::npos) << c.what;
      std::remove((dir + "/p.txt").c_str());
    } else {
      std::string says = c.says;
      if (says.rfind("orig.png", 0) == 0) says.replace(0, 8, name);
      refusedinoneline(r, says, c.what);
      EXPECT_EQ(entries(dir), before) << c.what;
      std::remove((dir + "/p.txt").c_str());
    }
  }
  // A picture without its image data is no picture.
  std::vector<Chunk> nodata;
  for (const auto& c : chunks)
    if (c.type != "IDAT") nodata.push_back(c);
  write(dir + "/nodata.png", pngof(nodata));
  refusedinoneline(clitest::render(dir, {"--from", "nodata.png", "-o", "a.png"}), "is damaged (it has no image data)",
                   "no image data");

  // What ImageMagick makes of it: every parameter kept, after the data.
  if (!haveconvert()) GTEST_SKIP() << "no ImageMagick convert";
  int status = 0;
  clitest::shell("cd '" + dir + "' && convert orig.png im.png 2>&1", status);
  ASSERT_EQ(status, 0);
  const auto im = chunksof(readFile(dir + "/im.png"));
  size_t data = 0, xs = 0;
  for (size_t i = 0; i < im.size(); ++i) {
    if (im[i].type == "IDAT" && !data) data = i;
    if (im[i].data.rfind("xside", 0) == 0) xs = i;
  }
  EXPECT_GT(xs, data) << "ImageMagick wrote the text before the data: the case is not the one meant";
  ASSERT_EQ(clitest::render(dir, {"--from", "im.png", "--quiet", "--write-params", "im.txt"}).status, 0);
  ASSERT_EQ(clitest::render(dir, {"--from", "orig.png", "--quiet", "--write-params", "orig.txt"}).status, 0);
  EXPECT_EQ(readFile(dir + "/im.txt"), readFile(dir + "/orig.txt"));
  EXPECT_NE(readFile(dir + "/im.txt").find("\nxside = 3\n"), std::string::npos);
}

TEST(InputTest, ParameterFilesAreRegularFilesOfABoundedSize) {
  const std::string dir = zxtest::makeScratchDir();
  write(dir + "/bom.txt", "\xEF\xBB\xBFxside = 3\n");
  mkdir((dir + "/folder").c_str(), 0755);
  write(dir + "/big.txt", "# " + std::string((size_t(16) << 20) - 3, '.') + "\n\n");
  write(dir + "/wide.txt", "h = 0.5\n# " + std::string(4095, '.') + "\n");
  write(dir + "/justwide.txt", "xside = 3 #" + std::string(4096 - 11, '.') + "\n");
  write(dir + "/title.txt", "\x1b]0;owned\x07 = 1\n");
  write(dir + "/long.txt", "xside = " + std::string(300, 'y') + "\n");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);

  const struct {
    std::vector<std::string> args;
    std::string says;  // empty: read, with xside 3
  } cases[] = {
      {{"--params", "bom.txt"}, ""},
      {{"--params", "justwide.txt"}, ""},
      {{"--params", "folder"}, "zorpinex render: folder is a directory"},
      {{"--params", "/dev/zero"}, "/dev/zero is not a regular file"},
      {{"--params", ""}, "--params needs a file name"},
      {{"--from", ""}, "--from needs a file name"},
      {{"--params", "big.txt"}, "big.txt is larger than 16 MiB, the most a parameter file holds"},
      {{"--params", "wide.txt"}, "wide.txt: line 2 is longer than 4096 bytes"},
      {{"--params", "title.txt"}, "title.txt: line 1: unknown name '\\x1B]0;owned\\x07'"},
      {{"--params", "long.txt"}, "long.txt: line 1: xside: '" + std::string(60, 'y') + "...' (300 bytes)"},
      // A pipe with no writer is refused at once, not waited on.
      {{"--params", "fifo"}, "fifo is not a regular file"},
      {{"--from", "fifo"}, "fifo is not a regular file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render", "--quiet", "--write-params", "p.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = timed(dir, args);
    const std::string what = c.args[0] + " " + c.args[1];
    if (c.says.empty()) {
      EXPECT_EQ(r.status, 0) << what << ": " << r.err;
      EXPECT_NE(readFile(dir + "/p.txt").find("\nxside = 3\n"), std::string::npos) << what;
      std::remove((dir + "/p.txt").c_str());
      continue;
    }
    refusedinoneline(r, c.says, what);
    EXPECT_FALSE(std::ifstream(dir + "/p.txt").good()) << what;
    std::remove((dir + "/p.txt").c_str());
  }
}

TEST(InputTest, NumbersPastADoublesRangeAreCorrectedAsTheFormCorrectsThem) {
  const std::string dir = zxtest::makeScratchDir();
  const struct {
    std::string line, written, note;
  } cases[] = {
      {"xside = 1e999", "xside = 16", "xside inf is above 16; using 16"},
      {"iterations = 1" + std::string(400, '0'), "iterations = 2048", "iterations inf is above 2048; using 2048"},
      {"yside = 1e-400", "yside = 1", "yside 0 is not above 0; using 1"},
      {"h = -1e999", "h = 0", "h -inf is below 0; using 0"},
      {"p = 1e-400", "p = 0", ""},
  };
  std::string text;
  for (const auto& c : cases) text += c.line + "\n";
  write(dir + "/n.txt", text);
  const auto r = clitest::render(dir, {"--params", "n.txt", "--quiet", "--write-params", "p.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string written = readFile(dir + "/p.txt");
  int notes = 0;
  for (const auto& c : cases) {
    EXPECT_NE(written.find("\n" + c.written + "\n"), std::string::npos) << c.line;
    if (!c.note.empty()) {
      ++notes;
      EXPECT_NE(r.err.find("zorpinex render: " + c.note + "\n"), std::string::npos) << c.line << ": " << r.err;
    }
  }
  EXPECT_EQ(lines(r.err), notes) << r.err;
}

TEST(InputTest, TheAtlasReadsItsFilesThroughTheSameReaders) {
  const std::string dir = zxtest::makeScratchDir();
  auto atlas = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "atlas");
    return zxtest::runArgs(args, dir);
  };
  ASSERT_EQ(atlas({"--size", "8x6", "--hmin", "0.25", "--quiet", "-o", "orig.png"}).status, 0);
  const std::string orig = readFile(dir + "/orig.png");
  std::vector<Chunk> ours, after;
  const auto chunks = chunksof(orig);
  for (const auto& c : chunks)
    if (c.type == "tEXt") ours.push_back(c);
  for (const auto& c : chunks) {
    if (c.type == "IEND") after.insert(after.end(), ours.begin(), ours.end());
    if (c.type != "tEXt") after.push_back(c);
  }
  write(dir + "/after.png", pngof(after));
  std::string damaged = orig;
  damaged[orig.find("hmin") + 5] = '5';
  write(dir + "/damaged.png", damaged);
  write(dir + "/title.png", pngof(withchunk(chunks, "hmin", [](const Chunk&) {
                               return std::vector<Chunk>{text("hmin", "\x1b]0;owned\x07")};
                             })));
  write(dir + "/bom.txt", "\xEF\xBB\xBFhmin = 0.25\n");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  mkdir((dir + "/folder").c_str(), 0755);

  for (const char* read : {"--from after.png", "--params bom.txt"}) {
    const std::string option = read;
    const auto sp = option.find(' ');
    const auto r = atlas({option.substr(0, sp), option.substr(sp + 1), "--quiet", "--write-params", "p.txt"});
    EXPECT_EQ(r.status, 0) << read << ": " << r.err;
    EXPECT_NE(readFile(dir + "/p.txt").find("\nhmin = 0.25\n"), std::string::npos) << read;
    std::remove((dir + "/p.txt").c_str());
  }
  const struct {
    const char* option;
    const char* file;
    const char* says;
  } refused[] = {
      {"--from", "damaged.png", "zorpinex atlas: damaged.png is damaged (the checksum of its tEXt chunk is wrong)"},
      {"--from", "title.png", "title.png: hmin: '\\x1B]0;owned\\x07' is not a number"},
      {"--from", "fifo", "fifo is not a regular file"},
      {"--params", "fifo", "fifo is not a regular file"},
      {"--params", "folder", "folder is a directory"},
  };
  for (const auto& c : refused) {
    const auto before = entries(dir);
    refusedinoneline(timed(dir, {"atlas", c.option, c.file, "-o", "a.png"}), c.says,
                     std::string(c.option) + " " + c.file);
    EXPECT_EQ(entries(dir), before) << c.file;
  }
}

}  // namespace
