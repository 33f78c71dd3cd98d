// SPDX-License-Identifier: MIT
// PngWriter's picture data, deflated on many threads in groups of rows: the
// file is the same for any number of threads, libpng reads back every row
// across the groups' seams, and a failed or short write is one line.
#include <gtest/gtest.h>
#include <zlib.h>
#if defined(ZX_HAVE_ISAL)
#include <isa-l/igzip_lib.h>
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/pngdeflate.h"
#include "cli/pngfile.h"
#include "clitest.h"

namespace {

using zx::cli::ParallelDeflate;

// Rows that compress a little and a lot: runs, noise, and rows that repeat
// one from further up (which only the dictionary carried over a seam finds).
std::vector<uint8_t> picture(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * size_t(height));
  std::mt19937 rng(uint32_t(width) * 7919u + uint32_t(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = px.data() + size_t(y) * size_t(width);
    if (y >= 3 && y % 5 == 0) {
      std::copy(row - 3 * size_t(width), row - 2 * size_t(width), row);
      continue;
    }
    for (int x = 0; x < width; ++x) row[x] = y % 3 == 0 ? uint8_t(rng()) : uint8_t((x / 17 + y) & 0xff);
  }
  return px;
}

std::string writepng(const std::string& path, int width, int height, const std::vector<uint8_t>& px,
                     int threads) {
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  zx::cli::Colours colours{};
  {
    zx::cli::PngWriter w(f, path, width, height, colours, {{"Software", "zorpinex"}}, threads);
    for (int y = 0; y < height; ++y) w.row(px.data() + size_t(y) * size_t(width));
    w.finish();
  }
  std::fclose(f);
  return zxtest::readFile(path);
}

TEST(PngWriterTest, EveryThreadCountWritesTheSameFileAndLibpngReadsItBack) {
  // Widths for many rows a group, one row a group exactly, and a row of
  // more than a group; heights for groups that end with the picture and
  // one short group at the end.
  const int exact = int(ParallelDeflate::kGroupBytes) - 1;
  struct Case {
    int width, height;
  };
  const int tall = int(ParallelDeflate::grouprows(2));
  for (const Case c : {Case{1, 3 * tall}, Case{1, 2 * tall + 1}, Case{300, 2000}, Case{exact, 4},
                       Case{exact + 50000, 3}, Case{5, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string dir = zxtest::makeScratchDir();
    const auto px = picture(c.width, c.height);
    const std::string one = writepng(dir + "/1.png", c.width, c.height, px, 1);
    for (int threads : {2, 3, 16}) EXPECT_TRUE(writepng(dir + "/n.png", c.width, c.height, px, threads) == one)
        << threads << " threads";
    const auto back = zxtest::readIndexedPng(dir + "/1.png");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    EXPECT_TRUE(back.pixels == px);
    EXPECT_EQ(back.textOf("Software"), "zorpinex");
  }
}

#if defined(ZX_HAVE_ISAL)
// ISA-L's deflate of n bytes at `at` after dict bytes of dictionary, with
// its stream at z and its level's memory at level (both as they are), into
// room bytes of out; the bytes made.
std::vector<uint8_t> isalgroup(isal_zstream* z, uint8_t* level, const std::vector<uint8_t>& data, size_t at, size_t n,
                               size_t dict, size_t room) {
  const bool last = at + n >= data.size();
  std::vector<uint8_t> out(room);
  isal_deflate_init(z);
  z->level = 2;
  z->level_buf = level;
  z->level_buf_size = ISAL_DEF_LVL2_DEFAULT;
  z->gzip_flag = IGZIP_DEFLATE;
  std::vector<uint8_t> before(data.begin() + ptrdiff_t(at - dict), data.begin() + ptrdiff_t(at));
  if (dict) {
    EXPECT_EQ(isal_deflate_set_dict(z, before.data(), uint32_t(dict)), COMP_OK);
  }
  z->next_in = const_cast<uint8_t*>(data.data() + at);
  z->avail_in = uint32_t(n);
  z->flush = last ? NO_FLUSH : SYNC_FLUSH;
  z->end_of_stream = last;
  z->next_out = out.data();
  z->avail_out = uint32_t(out.size());
  EXPECT_EQ(isal_deflate(z), COMP_OK);
  EXPECT_EQ(z->avail_in, 0u);
  EXPECT_EQ(z->internal_state.state, last ? ZSTATE_END : ZSTATE_NEW_HDR);
  out.resize(size_t(z->next_out - out.data()));
  return out;
}
#endif

// One group deflated as the build does it, in memory of its own (zeroed,
// where the deflater's is left from earlier groups): the 32 KiB before it
// as dictionary and a sync flush, the last one ending the stream. ISA-L,
// where the build has it, deflates the groups that have a dictionary, zlib
// the first.
std::vector<uint8_t> plaingroup(const std::vector<uint8_t>& data, size_t at, size_t n) {
  const bool last = at + n >= data.size();
  const size_t dict = std::min<size_t>(at, 32768);
#if defined(ZX_HAVE_ISAL)
  if (dict) {
    auto z = std::make_unique<isal_zstream>();
    std::vector<uint8_t> level(ISAL_DEF_LVL2_DEFAULT);
    return isalgroup(z.get(), level.data(), data, at, n, dict, 2 * n + 1024);
  }
#endif
  std::vector<uint8_t> buf(2 * n + 1024);
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, zx::cli::kPngLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  if (dict) deflateSetDictionary(&z, data.data() + at - dict, uInt(dict));
  z.next_in = const_cast<uint8_t*>(data.data() + at);
  z.avail_in = uInt(n);
  z.next_out = buf.data();
  z.avail_out = uInt(buf.size());
  EXPECT_EQ(::deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH), last ? Z_STREAM_END : Z_OK);
  buf.resize(size_t(z.next_out - buf.data()));
  deflateEnd(&z);
  return buf;
}

// The stream made plainly, every group with a stream of its own: rows cut
// as ParallelDeflate cuts them, and one checksum over all.
std::vector<uint8_t> plainstream(const std::vector<uint8_t>& data, size_t rowbytes) {
  const size_t group = ParallelDeflate::grouprows(rowbytes) * rowbytes;
  std::vector<uint8_t> out = {0x78, 0x5e};  // level 3's header
  for (size_t at = 0; at < data.size() || at == 0; at += group) {
    const size_t n = std::min(group, data.size() - at);
    const auto deflated = plaingroup(data, at, n);
    out.insert(out.end(), deflated.begin(), deflated.end());
    if (at + n >= data.size()) break;
  }
  const unsigned long a = adler32(1, data.data(), uInt(data.size()));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(a >> shift));
  return out;
}

TEST(PngWriterTest, TheStreamIsPlainStreamsOfTheSameGroupsAndInflatesToTheRows) {
  // Many groups, so that every thread's deflater memory and the groups'
  // buffers serve again, with what they last held still in them; wide
  // noisy rows (more room than deflateBound's guess never needed) beside
  // runs.
  for (const int width : {300, 70000}) {
    SCOPED_TRACE(width);
    const int height = width == 300 ? 6000 : 40;
    const auto px = picture(width, height);
    std::vector<uint8_t> filtered;
    for (int y = 0; y < height; ++y) {
      filtered.push_back(0);
      filtered.insert(filtered.end(), px.begin() + ptrdiff_t(y) * width, px.begin() + ptrdiff_t(y + 1) * width);
    }
    const auto expected = plainstream(filtered, size_t(width) + 1);
    for (int threads : {1, 5}) {
      std::vector<uint8_t> got;
      ParallelDeflate d(size_t(width), height, zx::cli::kPngLevel, threads,
                        [&](const uint8_t* b, size_t n) { got.insert(got.end(), b, b + n); });
      for (int y = 0; y < height; ++y) d.row(px.data() + size_t(y) * size_t(width));
      d.finish();
      EXPECT_TRUE(got == expected) << threads << " threads";
      std::vector<uint8_t> back(filtered.size() + 1);
      uLongf size = uLongf(back.size());
      ASSERT_EQ(uncompress(back.data(), &size, got.data(), uLong(got.size())), Z_OK);
      back.resize(size);
      EXPECT_TRUE(back == filtered) << threads << " threads";
    }
  }
}

#if defined(ZX_HAVE_ISAL)
// ISA-L's bytes for a group with a dictionary are the same wherever its
// stream lies, whatever its memory and its level's memory still hold from
// another group, and whatever room it is given: which is what lets it
// deflate every group but the first. (The first has no dictionary and goes
// to zlib: for a stream with no history, ISA-L's fast code hashes the
// third byte from the stream's address, and the picture's bytes would
// change with where the memory happened to be.)
TEST(PngWriterTest, IsalsGroupWithADictionaryIsTheSameBytesWhereverItsMemoryLies) {
  const int width = 300, height = 200;
  const auto px = picture(width, height);
  std::vector<uint8_t> data;
  for (int y = 0; y < height; ++y) {
    data.push_back(0);
    data.insert(data.end(), px.begin() + ptrdiff_t(y) * width, px.begin() + ptrdiff_t(y + 1) * width);
  }
  // The stream at 8192 places 64 KiB apart (what the address is hashed
  // by), each on its own pages of a span only reserved.
  constexpr size_t kStep = size_t(64) << 10, kPlaces = 8192, kPage = 4096;
  const size_t pages = (sizeof(isal_zstream) + 2 * kPage) & ~(kPage - 1);
  void* span = mmap(nullptr, kStep * kPlaces + pages, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(span, MAP_FAILED);
  std::vector<uint8_t> level(ISAL_DEF_LVL2_DEFAULT);
  const size_t n = 4096;
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last ? "the last group" : "a group before the last");
    const size_t at = last ? data.size() - n : 40000;
    std::vector<uint8_t> first;
    for (size_t i = 0; i < kPlaces; ++i) {
      uint8_t* page = static_cast<uint8_t*>(span) + i * kStep;
      ASSERT_EQ(mprotect(page, pages, PROT_READ | PROT_WRITE), 0);
      auto* z = reinterpret_cast<isal_zstream*>(page + (i * 272) % kPage);
      if (i % 2) {
        isalgroup(z, level.data(), data, 1000, n, 1000, 2 * n);  // another group first, in the same memory
      } else {
        std::fill(level.begin(), level.end(), 0);
      }
      const size_t room = i % 3 ? 2 * n + 1024 : n + n / 64 + 64 + 4;
      const auto out = isalgroup(z, level.data(), data, at, n, 32768, room);
      madvise(page, pages, MADV_DONTNEED);
      mprotect(page, pages, PROT_NONE);
      if (i == 0) {
        first = out;
      } else if (out != first) {
        ADD_FAILURE() << "the stream at " << static_cast<void*>(z) << " made " << out.size() << " bytes, not "
                      << first.size();
        break;
      }
    }
  }
  munmap(span, kStep * kPlaces + pages);
}
#endif

// What a writer that fails says: status 1 and one line naming the file.
template <class F>
std::string failure(F&& write) {
  try {
    write();
  } catch (const zx::cli::Failure& f) {
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.message.find('\n'), std::string::npos) << f.message;
    return f.message;
  }
  ADD_FAILURE() << "no failure";
  return "";
}

TEST(PngWriterTest, AFailedWriteOrAShortPictureIsOneLine) {
  const int width = 3000, height = 900;  // many groups, on many threads
  const auto px = picture(width, height);
  zx::cli::Colours colours{};
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(failure([&] {
              zx::cli::PngWriter w(full, "full.png", width, height, colours, {}, 8);
              for (int y = 0; y < height; ++y) w.row(px.data() + size_t(y) * width);
              w.finish();
            }),
            "cannot write full.png: No space left on device");
  std::fclose(full);

  const std::string dir = zxtest::makeScratchDir();
  for (int given : {0, height - 1, height + 1}) {
    FILE* f = std::fopen((dir + "/short.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string said = failure([&] {
      zx::cli::PngWriter w(f, "short.png", width, height, colours, {}, 4);
      for (int y = 0; y < given; ++y) w.row(px.data() + size_t(y % height) * width);
      w.finish();
    });
    std::fclose(f);
    EXPECT_EQ(said, given > height ? "cannot write short.png: more rows than the picture's 900"
                                   : "cannot write short.png: " + std::to_string(given) +
                                         " rows of the picture's 900");
  }
}

}  // namespace
