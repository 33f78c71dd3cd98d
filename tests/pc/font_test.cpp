// SPDX-License-Identifier: MIT
// The ROM fonts read from PSF console fonts.
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "pc/font.h"
#include "tests/support/pcfixture.h"
#include "tests/support/runbinary.h"

namespace {

std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
  return path;
}

// A PSF1 font of 256 glyphs of `rows` rows, glyph c filled with byte c,
// with a Unicode table when `table` holds one entry per glyph.
std::vector<uint8_t> psf1(int rows, const std::vector<std::vector<uint16_t>>& table = {}) {
  std::vector<uint8_t> d = {0x36, 0x04, uint8_t(table.empty() ? 0 : 2), uint8_t(rows)};
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < rows; ++r) d.push_back(uint8_t(c));
  for (const auto& entry : table) {
    for (uint16_t u : entry) {
      d.push_back(uint8_t(u));
      d.push_back(uint8_t(u >> 8));
    }
    d.push_back(0xFF);
    d.push_back(0xFF);
  }
  return d;
}

TEST(FontTest, EveryCodeOfTheDefaultFontsHasAGlyphAndTheLineCharactersReachTheEdges) {
  const pc::RomFonts& f = zxtest::romFonts();
  for (int c = 1; c < 255; ++c) {
    if (c == ' ') continue;
    uint8_t any16 = 0, any8 = 0;
    for (int r = 0; r < 16; ++r) any16 |= f.font16[c * 16 + r];
    for (int r = 0; r < 8; ++r) any8 |= f.font8[c * 8 + r];
    EXPECT_NE(any16, 0) << "8 x 16 code " << c;
    EXPECT_NE(any8, 0) << "8 x 8 code " << c;
  }
  // Box lines join: a horizontal line fills its row, a vertical one every row.
  auto rowFull = [&](int c) {
    for (int r = 0; r < 16; ++r)
      if (f.font16[c * 16 + r] == 0xFF) return true;
    return false;
  };
  for (int c : {0xC4, 0xCD, 0xC5, 0xCB}) EXPECT_TRUE(rowFull(c)) << c;
  for (int c : {0xB3, 0xBA, 0xC5})
    for (int r = 0; r < 16; ++r) EXPECT_NE(f.font16[c * 16 + r], 0) << c << " row " << r;
  for (int r = 0; r < 16; ++r) EXPECT_EQ(f.font16[0xDB * 16 + r], 0xFF);  // full block
  for (int r = 0; r < 16; ++r) EXPECT_EQ(f.font16[0 * 16 + r] | f.font16[255 * 16 + r], 0);
}

TEST(FontTest, UnicodeTableMapsGlyphsToCodePage437) {
  const std::string dir = zxtest::makeScratchDir();
  // Glyph 1 is the double horizontal line (U+2550 = code CDh), glyph 2 'A'
  // (with a sequence that must not steal another glyph's character).
  std::vector<std::vector<uint16_t>> table(256);
  table[1] = {0x2550};
  table[2] = {0x0041, 0xFFFE, 0x0042, 0x0301};
  table[3] = {0x0042};
  uint8_t out[256 * 16];
  ASSERT_EQ(pc::loadPsf(writeFile(dir + "/u.psf", psf1(16, table)), 16, out), "");
  EXPECT_EQ(out[0xCD * 16], 1);
  EXPECT_EQ(out['A' * 16], 2);
  EXPECT_EQ(out['B' * 16], 3);
  EXPECT_EQ(out['C' * 16], 0);  // not in the font: blank
}

TEST(FontTest, GzippedFontsAndRowFitting) {
  const std::string dir = zxtest::makeScratchDir();
  std::vector<uint8_t> d = psf1(9);
  // Glyph 'g' (67h) with a blank top row keeps its descender when fitted
  // into eight rows.
  for (int r = 0; r < 9; ++r) d[4 + 0x67 * 9 + r] = r == 0 ? 0 : uint8_t(r);
  gzFile gz = gzopen((dir + "/f.psf.gz").c_str(), "wb");
  gzwrite(gz, d.data(), unsigned(d.size()));
  gzclose(gz);
  uint8_t out[256 * 8];
  ASSERT_EQ(pc::loadPsf(dir + "/f.psf.gz", 8, out), "");
  for (int r = 0; r < 8; ++r) EXPECT_EQ(out[0x67 * 8 + r], r + 1);
  EXPECT_EQ(out['A' * 8 + 7], 'A');
}

TEST(FontTest, UnreadableFontsAreReported) {
  const std::string dir = zxtest::makeScratchDir();
  uint8_t out[256 * 16];
  EXPECT_NE(pc::loadPsf(dir + "/missing.psf", 16, out), "");
  EXPECT_NE(pc::loadPsf(writeFile(dir + "/junk", {1, 2, 3, 4, 5}), 16, out), "");
  std::vector<uint8_t> cut = psf1(16);
  cut.resize(cut.size() / 2);
  EXPECT_NE(pc::loadPsf(writeFile(dir + "/cut.psf", cut), 16, out), "");
  pc::RomFonts fonts;
  EXPECT_NE(pc::loadRomFonts(dir + "/missing.psf", pc::defaultFont8Path(), fonts), "");
  // A missing 8 x 8 set is made from the 8 x 16 one.
  EXPECT_EQ(pc::loadRomFonts(pc::defaultFont16Path(), dir + "/missing.psf", fonts), "");
  EXPECT_NE(fonts.font8['A' * 8 + 3], 0);
}

std::vector<uint8_t> gzipped(const std::vector<uint8_t>& d) {
  uLongf n = compressBound(uLong(d.size())) + 32;
  std::vector<uint8_t> out(n);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<Bytef*>(d.data());
  z.avail_in = uInt(d.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A PSF2 font of 256 glyphs 8 x 16, glyph c filled with byte c, whose
// header says it is headerSize bytes long (32, the real one, is followed by
// nothing else).
std::vector<uint8_t> psf2(uint32_t headerSize) {
  std::vector<uint8_t> d;
  for (uint32_t v : {0x864AB572u, 0u, headerSize, 0u, 256u, 16u, 16u, 8u})
    for (int k = 0; k < 4; ++k) d.push_back(uint8_t(v >> (8 * k)));
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 16; ++r) d.push_back(uint8_t(c));
  return d;
}

// What a damaged font file looks like, gzip or plain: each is refused in
// one line, and the sound forms next to them load.
TEST(FontTest, DamagedFontsAreRefusedAndSoundOnesLoad) {
  const std::string dir = zxtest::makeScratchDir();
  const std::vector<uint8_t> font = psf1(16), gz = gzipped(font);
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<uint8_t> half(font.begin(), font.begin() + long(font.size() / 2));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fragment;  // what the error says; null: it loads
  } cases[] = {
      {"gzip", gz, nullptr},
      {"two gzip members", join(gzipped(half), gzipped(std::vector<uint8_t>(font.begin() + long(half.size()), font.end()))),
       nullptr},
      {"gzip with garbage after it", join(gz, {'j', 'u', 'n', 'k'}), "is truncated or damaged"},
      {"gzip with one stray byte after it", join(gz, {0}), "is truncated or damaged"},
      {"gzip cut short", std::vector<uint8_t>(gz.begin(), gz.end() - 5), "is truncated or damaged"},
      {"gzip with a bad check sum", [&] { auto b = gz; b[b.size() - 6] ^= 1; return b; }(), "is truncated or damaged"},
      {"PSF2", psf2(32), nullptr},
      {"PSF2 with header size 0", psf2(0), "corrupt PSF font"},
      {"PSF2 with header size 31", psf2(31), "corrupt PSF font"},
  };
  for (const auto& c : cases) {
    uint8_t out[256 * 16]{};
    const std::string err = pc::loadPsf(writeFile(dir + "/f", c.bytes), 16, out);
    if (!c.fragment) {
      EXPECT_EQ(err, "") << c.name;
      EXPECT_EQ(out['A' * 16 + 5], 'A') << c.name;
    } else {
      EXPECT_NE(err.find(c.fragment), std::string::npos) << c.name << ": " << err;
      EXPECT_NE(err.find(dir + "/f"), std::string::npos) << c.name << ": " << err;
    }
  }
}

}  // namespace
