// SPDX-License-Identifier: MIT
// The GIF writer on its own: files the save wrote before it was a library
// of its own, re-encoded to the byte; the end code at a decoder's width;
// animations and shared images as giflib reads them; sizes, call order,
// full disks and a full heap.
//
// The files in tests/data/gif are history, not output to refresh: the
// writer must keep writing exactly them (but for the end code of the
// endcode-*.gif files, which the save wrote one bit too narrow).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "zorpinex/gifwriter.h"
#include "gifcheck.h"

namespace {

using zx::gif::ColourTable;
using zx::gif::EncodedImage;
using zx::gif::MemorySink;
using zx::gif::Status;
using zx::gif::Version;
using zx::gif::Writer;

std::string dataFile(const std::string& name) { return std::string(ZX_SOURCE_DIR) + "/tests/data/gif/" + name; }

ColourTable tableOf(const std::vector<uint8_t>& rgb) {
  ColourTable t{};
  std::copy_n(rgb.begin(), std::min(rgb.size(), t.size()), t.begin());
  return t;
}

ColourTable ramp(int shift) {
  ColourTable t;
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i * 3 + size_t(shift));
  return t;
}

// Noise, flat runs and gradients: every path of the string table.
std::vector<uint8_t> mixedPicture(int w, int h, uint32_t seed) {
  std::vector<uint8_t> p(size_t(w) * size_t(h));
  for (size_t i = 0; i < p.size(); ++i) {
    const size_t x = i % size_t(w), y = i / size_t(w), patch = (x / 50 + y / 40) % 3;
    seed = seed * 1103515245u + 12345u;
    p[i] = uint8_t(patch == 0 ? seed >> 16 : patch == 1 ? 7 : (x + y) / 3);
  }
  return p;
}

// The single image the save writes: 87a, global table, rows fed in bands.
std::vector<uint8_t> single(const std::vector<uint8_t>& pixels, int w, int h, const ColourTable& table, int band) {
  MemorySink out;
  Writer wr(out);
  EXPECT_EQ(wr.begin({.width = w, .height = h, .global = &table}), Status::ok);
  EXPECT_EQ(wr.beginimage({}, w, h), Status::ok);
  for (int row = 0; row < h; row += band)
    EXPECT_EQ(wr.addrows(pixels.data() + size_t(row) * size_t(w), std::min(band, h - row)), Status::ok);
  EXPECT_EQ(wr.endimage(), Status::ok);
  EXPECT_EQ(wr.finish(), Status::ok);
  return out.bytes;
}

class Golden : public ::testing::TestWithParam<const char*> {};

// A rendered picture, bands and flat areas, the reset where the string
// store fills up as a decoder widens its codes, a reset on the last pixel.
TEST_P(Golden, ReencodesToTheSameBytes) {
  const std::vector<uint8_t> want = zxtest::fileBytes(dataFile(GetParam()));
  ASSERT_FALSE(want.empty()) << dataFile(GetParam());
  const zxtest::GifPicture pic = zxtest::decodeGifBytes(want);
  ASSERT_TRUE(pic.ok) << pic.error;
  EXPECT_EQ(zxtest::giflibCodeWalk(want), "");
  for (int band : {1, 7, pic.height}) {
    const std::vector<uint8_t> got = single(pic.pixels, pic.width, pic.height, tableOf(pic.palette), band);
    ASSERT_EQ(got.size(), want.size()) << "rows in bands of " << band;
    EXPECT_TRUE(got == want) << "rows in bands of " << band;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Golden,
                         ::testing::Values("zmag-320x200.gif", "busy-320x200.gif", "storelimit-320x200.gif",
                                           "onecolour-779x467.gif"),
                         [](const auto& c) {
                           std::string n = c.param;
                           return n.substr(0, n.find('-'));
                         });

struct EndCase {
  const char* file;
  int since;  // codes since the clear up to and including the end code
  int width;  // the width a decoder reads the end code with
};

void PrintTo(const EndCase& ec, std::ostream* os) { *os << ec.file; }

class EndCode : public ::testing::TestWithParam<EndCase> {};

// The last pending code is the 255th, 767th or 1791st since a clear and
// its end code ended exactly on a byte, one bit short of the width the
// decoder reads next: giflib's code reader runs into the block terminator.
// Now the end code takes that bit, which costs one zero byte at the end of
// the last sub-block; nothing else moves.
TEST_P(EndCode, WrittenAtTheWidthADecoderReads) {
  const EndCase ec = GetParam();
  const std::vector<uint8_t> narrow = zxtest::fileBytes(dataFile(ec.file));
  ASSERT_FALSE(narrow.empty()) << dataFile(ec.file);
  EXPECT_NE(zxtest::giflibCodeWalk(narrow), "") << "giflib took the narrow end code";
  EXPECT_NE(zxtest::readCodes(narrow).error, "");
  const zxtest::GifPicture pic = zxtest::decodeGifBytes(narrow);
  ASSERT_TRUE(pic.ok) << pic.error;

  const std::vector<uint8_t> got = single(pic.pixels, pic.width, pic.height, tableOf(pic.palette), pic.height);
  EXPECT_EQ(zxtest::giflibCodeWalk(got), "");
  const zxtest::CodeStream cs = zxtest::readCodes(got);
  ASSERT_EQ(cs.error, "");
  EXPECT_TRUE(cs.pixels == pic.pixels);
  EXPECT_EQ(cs.codes.back().value, 257);
  EXPECT_EQ(cs.codes.back().sinceClear, ec.since);
  EXPECT_EQ(cs.codes.back().width, ec.width);

  // The narrow file with its last sub-block one byte longer.
  const zxtest::CodeStream old = zxtest::readCodes(narrow, 792);
  ASSERT_EQ(got.size(), narrow.size() + 1);
  size_t last = 792;
  for (size_t b = 0; b + 1 < old.blocks.size(); ++b) last += size_t(old.blocks[b]) + 1;
  std::vector<uint8_t> want = narrow;
  want[last] = uint8_t(want[last] + 1);
  want.insert(want.begin() + long(last + 1 + narrow[last]), 0);
  EXPECT_TRUE(got == want);
}

INSTANTIATE_TEST_SUITE_P(Widths, EndCode,
                         ::testing::Values(EndCase{"endcode-255.gif", 256, 10}, EndCase{"endcode-767.gif", 768, 11},
                                           EndCase{"endcode-1791.gif", 1792, 12}),
                         [](const auto& c) { return "After" + std::to_string(c.param.since - 1); });

// Colour cycling as an animation: a looping GIF89a whose frames each have
// a delay and a table of their own; the first streamed, the others copies
// of one encoded image.
TEST(GifWriter, AnimationWithSharedImage) {
  const int w = 200, h = 120;
  const std::vector<uint8_t> pixels = mixedPicture(w, h, 3);
  const ColourTable tables[3] = {ramp(0), ramp(1), ramp(2)};
  MemorySink out;
  Writer wr(out);
  ASSERT_EQ(wr.begin({.version = Version::gif89a, .width = w, .height = h, .loops = 0}), Status::ok);
  ASSERT_EQ(wr.beginimage({.local = &tables[0], .delay = 10}, w, h), Status::ok);
  ASSERT_EQ(wr.addrows(pixels.data(), h), Status::ok);
  ASSERT_EQ(wr.endimage(), Status::ok);
  EncodedImage img;
  ASSERT_EQ(zx::gif::encode(pixels.data(), w, h, img), Status::ok);
  EXPECT_EQ(img.width, w);
  EXPECT_EQ(img.height, h);
  ASSERT_EQ(wr.image({.local = &tables[1], .delay = 20, .disposal = 1}, img), Status::ok);
  ASSERT_EQ(wr.image({.local = &tables[2], .delay = 30}, img), Status::ok);
  ASSERT_EQ(wr.finish(), Status::ok);

  const zxtest::GifPicture pic = zxtest::decodeGifBytes(out.bytes);
  ASSERT_TRUE(pic.ok) << pic.error;
  EXPECT_EQ(zxtest::giflibCodeWalk(out.bytes), "");
  EXPECT_EQ(pic.version, "89a");
  EXPECT_EQ(pic.loops, 0);
  EXPECT_EQ(pic.colors, 0) << "no global table";
  ASSERT_EQ(pic.frames.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const zxtest::GifFrame& f = pic.frames[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(f.width, w);
    EXPECT_EQ(f.height, h);
    EXPECT_EQ(f.delay, int(10 * (k + 1)));
    EXPECT_EQ(f.disposal, k == 1 ? 1 : 0);
    EXPECT_TRUE(f.palette == std::vector<uint8_t>(tables[k].begin(), tables[k].end()));
    EXPECT_TRUE(f.pixels == pixels);
  }
  // The copies are the streamed raster to the byte.
  const std::vector<uint8_t>& raster = img.data.bytes;
  size_t found = 0;
  for (auto at = out.bytes.begin(); (at = std::search(at, out.bytes.end(), raster.begin(), raster.end())) != out.bytes.end();
       ++at)
    ++found;
  EXPECT_EQ(found, 3u);
}

// Loop counts, an image smaller than the screen and placed on it, and the
// single image of the save, all in one table.
TEST(GifWriter, ScreensAndFrames) {
  const ColourTable global = ramp(5);
  const std::vector<uint8_t> pixels = mixedPicture(30, 20, 9);
  struct Case {
    zx::gif::Screen screen;
    zx::gif::Frame frame;
  } cases[] = {
      {{.width = 30, .height = 20, .global = &global}, {}},
      {{.version = Version::gif89a, .width = 100, .height = 50, .global = &global, .loops = 3},
       {.left = 70, .top = 30, .delay = 0}},
      {{.version = Version::gif89a, .width = 40, .height = 20, .global = &global},
       {.left = 10, .local = &global, .delay = 65535, .disposal = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.width);
    MemorySink out;
    Writer wr(out);
    ASSERT_EQ(wr.begin(c.screen), Status::ok);
    ASSERT_EQ(wr.beginimage(c.frame, 30, 20), Status::ok);
    ASSERT_EQ(wr.addrows(pixels.data(), 20), Status::ok);
    ASSERT_EQ(wr.endimage(), Status::ok);
    ASSERT_EQ(wr.finish(), Status::ok);
    const zxtest::GifPicture pic = zxtest::decodeGifBytes(out.bytes);
    ASSERT_TRUE(pic.ok) << pic.error;
    EXPECT_EQ(pic.version, c.screen.version == Version::gif87a ? "87a" : "89a");
    EXPECT_EQ(pic.width, c.screen.width);
    EXPECT_EQ(pic.height, c.screen.height);
    EXPECT_EQ(pic.loops, c.screen.loops);
    EXPECT_TRUE(pic.palette == std::vector<uint8_t>(global.begin(), global.end()));
    ASSERT_EQ(pic.frames.size(), 1u);
    const zxtest::GifFrame& f = pic.frames[0];
    EXPECT_EQ(f.left, c.frame.left);
    EXPECT_EQ(f.top, c.frame.top);
    EXPECT_EQ(f.delay, c.frame.delay);
    EXPECT_EQ(f.disposal, c.frame.disposal);
    EXPECT_EQ(f.palette.size(), c.frame.local ? 768u : 0u);
    EXPECT_TRUE(f.pixels == pixels);
  }
}

// Sides of 1 and 65535, the longest a GIF can say; rows in any stride.
TEST(GifWriter, ExtremeSides) {
  for (auto [w, h] : {std::pair{65535, 2}, {2, 65535}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const int stride = w + 3;
    std::vector<uint8_t> rows(size_t(stride) * size_t(h));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i % size_t(stride) < size_t(w) ? i * 13 / 7 : 0xEE);
    const ColourTable t = ramp(0);
    MemorySink out;
    Writer wr(out);
    ASSERT_EQ(wr.begin({.width = w, .height = h, .global = &t}), Status::ok);
    ASSERT_EQ(wr.beginimage({}, w, h), Status::ok);
    ASSERT_EQ(wr.addrows(rows.data(), h, size_t(stride)), Status::ok);
    ASSERT_EQ(wr.endimage(), Status::ok);
    ASSERT_EQ(wr.finish(), Status::ok);
    const zxtest::GifPicture pic = zxtest::decodeGifBytes(out.bytes);
    ASSERT_TRUE(pic.ok) << pic.error;
    ASSERT_EQ(pic.width, w);
    ASSERT_EQ(pic.height, h);
    for (int y = 0; y < h; ++y)
      ASSERT_TRUE(std::equal(pic.pixels.begin() + long(y) * w, pic.pixels.begin() + long(y + 1) * w,
                             rows.begin() + long(y) * stride))
          << "row " << y;
  }
}

// Calls that cannot make a sound file are refused and write nothing.
TEST(GifWriter, RefusesWhatCannotBeWritten) {
  const ColourTable t = ramp(0);
  const uint8_t row[4] = {1, 2, 3, 4};
  {
    MemorySink out;
    Writer wr(out);
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {65536, 1}, {-1, 5}})
      EXPECT_EQ(wr.begin({.width = w, .height = h}), Status::invalid);
    EXPECT_EQ(wr.begin({.width = 4, .height = 2, .loops = 0}), Status::invalid) << "a loop count needs 89a";
    EXPECT_EQ(wr.beginimage({}, 4, 2), Status::invalid) << "no screen yet";
    EXPECT_EQ(wr.finish(), Status::invalid);
    EXPECT_TRUE(out.bytes.empty());
  }
  MemorySink out;
  Writer wr(out);
  ASSERT_EQ(wr.begin({.width = 4, .height = 2, .global = &t}), Status::ok);
  const size_t header = out.bytes.size();
  EXPECT_EQ(wr.beginimage({.delay = 5}, 4, 2), Status::invalid) << "a delay needs 89a";
  EXPECT_EQ(wr.beginimage({.left = 1}, 4, 2), Status::invalid) << "past the screen's edge";
  EXPECT_EQ(wr.beginimage({}, 4, 3), Status::invalid);
  EXPECT_EQ(wr.addrows(row, 1), Status::invalid) << "no image begun";
  EXPECT_EQ(wr.image({}, EncodedImage{}), Status::invalid) << "an image never encoded";
  EXPECT_EQ(out.bytes.size(), header);
  ASSERT_EQ(wr.beginimage({}, 4, 2), Status::ok);
  EXPECT_EQ(wr.beginimage({}, 4, 2), Status::invalid) << "one image at a time";
  ASSERT_EQ(wr.addrows(row, 1), Status::ok);
  EXPECT_EQ(wr.endimage(), Status::invalid) << "a row short";
  EXPECT_EQ(wr.finish(), Status::invalid);
  EXPECT_EQ(wr.addrows(row, 2), Status::invalid) << "a row past the last";
  EXPECT_EQ(wr.addrows(row, 1, 3), Status::invalid) << "rows that overlap";
  ASSERT_EQ(wr.addrows(row, 1), Status::ok);
  ASSERT_EQ(wr.endimage(), Status::ok);
  ASSERT_EQ(wr.finish(), Status::ok);
  EXPECT_EQ(wr.finish(), Status::invalid);
  const zxtest::GifPicture pic = zxtest::decodeGifBytes(out.bytes);
  ASSERT_TRUE(pic.ok) << pic.error;
  EXPECT_TRUE(pic.pixels == std::vector<uint8_t>({1, 2, 3, 4, 1, 2, 3, 4}));
}

// Wherever the sink stops taking bytes, every call from there on says so,
// what went out is the start of the whole file, and the trailer follows
// it if it still fits.
TEST(GifWriter, WriteFailureIsFinal) {
  const int w = 300, h = 200;
  const std::vector<uint8_t> pixels = mixedPicture(w, h, 5);
  const ColourTable t = ramp(2);
  const std::vector<uint8_t> good = single(pixels, w, h, t, 1);
  const long n = long(good.size());
  for (long limit : {0L, 12L, 13L, 780L, 781L, 791L, 792L, 1000L, n / 2, n - 3, n - 2, n - 1}) {
    SCOPED_TRACE(limit);
    MemorySink all;
    zxtest::LimitSink out(all, limit);
    Writer wr(out);
    Status last = wr.begin({.width = w, .height = h, .global = &t});
    if (last == Status::ok) last = wr.beginimage({}, w, h);
    for (int row = 0; row < h && last == Status::ok; ++row) last = wr.addrows(pixels.data() + size_t(row) * w, 1);
    if (last == Status::ok) last = wr.endimage();
    EXPECT_EQ(last, limit >= n - 1 ? Status::ok : Status::writefailed);
    EXPECT_EQ(wr.finish(), Status::writefailed);
    EXPECT_TRUE(wr.failed());
    EXPECT_NE(wr.addrows(pixels.data(), 1), Status::ok);
    const std::vector<uint8_t>& f = all.bytes;
    ASSERT_LE(long(f.size()), limit);
    if (f.empty()) continue;
    EXPECT_TRUE(std::equal(f.begin(), f.end() - 1, good.begin()));
    if (long(f.size()) < limit) {
      EXPECT_EQ(f.back(), ';') << "the trailer follows what was written";
    } else {
      EXPECT_TRUE(f.back() == ';' || f.back() == good[f.size() - 1]);
    }
  }
}

// Without its work area an image writes nothing, the file still ends, and
// the next image may try again.
TEST(GifWriter, FullHeapWritesNothingOfTheImage) {
  const ColourTable t = ramp(0);
  zxtest::FullHeap full;
  MemorySink out;
  Writer wr(out, &full);
  ASSERT_EQ(wr.begin({.width = 8, .height = 8, .global = &t}), Status::ok);
  EXPECT_EQ(wr.beginimage({}, 8, 8), Status::nomemory);
  EXPECT_EQ(out.bytes.size(), 13u + 768u);
  EXPECT_FALSE(wr.failed());
  EXPECT_EQ(wr.finish(), Status::ok);
  EXPECT_EQ(out.bytes.size(), 13u + 768u + 1u);
  EncodedImage img;
  EXPECT_EQ(zx::gif::encode(t.data(), 8, 8, img, 0, &full), Status::nomemory);
  EXPECT_TRUE(img.data.bytes.empty());
}

}  // namespace
