// SPDX-License-Identifier: MIT
#include "pc/font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <cerrno>
#include <map>
#include <vector>

#include "pc/cp437.h"

namespace pc {

namespace {

constexpr size_t kMaxFontBytes = 8u << 20;

bool readAll(int fd, std::vector<uint8_t>& data) {
  uint8_t buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    data.insert(data.end(), buf, buf + n);
    if (data.size() > kMaxFontBytes) return true;  // said by the caller
  }
}

#ifndef __EMSCRIPTEN__
// Inflates every gzip member of the file in turn (gzip's own files may be
// several, one after another). Anything after the last member that is not
// another one is damage, as is a member that stops before its end and its
// check sum: the font is refused, however much of it inflated.
std::string gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, const std::string& path) {
  const std::string damaged = "font file " + path + " is truncated or damaged";
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "cannot read font file " + path;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  uint8_t buf[16384];
  std::string err;
  for (;;) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    const int r = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    if (out.size() > kMaxFontBytes) {
      err = "font file too large: " + path;
      break;
    }
    if (r == Z_STREAM_END) {
      if (z.avail_in == 0) break;
      if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B) {
        err = damaged;  // bytes after the end that begin no other member
        break;
      }
      inflateReset(&z);
      continue;
    }
    if (r != Z_OK || (z.avail_in == 0 && z.avail_out != 0)) {
      err = damaged;
      break;
    }
  }
  inflateEnd(&z);
  return err;
}
#endif

bool readGz(const std::string& path, std::vector<uint8_t>& data, std::string& err) {
  // Non-blocking, so that a named pipe cannot hold the start-up; and only a
  // file, as a ROM image is one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = "cannot open font file " + path;
    return false;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    err = "font " + path + " is not a file";
    return false;
  }
  std::vector<uint8_t> raw;
  const bool ok = readAll(fd, raw);
  ::close(fd);
  if (!ok) {
    err = "cannot read font file " + path;
    return false;
  }
  if (raw.size() > kMaxFontBytes) {
    err = "font file too large: " + path;
    return false;
  }
#ifndef __EMSCRIPTEN__
  // The web page carries its fonts unpacked (the server compresses the
  // page's files anyway), so there is no zlib in that build.
  if (raw.size() >= 2 && raw[0] == 0x1F && raw[1] == 0x8B) {
    err = gunzip(raw, data, path);
    return err.empty();
  }
#endif
  data = std::move(raw);
  return true;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t o) {
  return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24;
}

// Decodes one UTF-8 character at d[i]; advances i. Returns 0xFFFFFFFF on junk.
char32_t utf8At(const std::vector<uint8_t>& d, size_t& i, size_t end) {
  uint8_t b = d[i++];
  int more = b < 0x80 ? 0 : b < 0xC0 ? -1 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : -1;
  if (more < 0) return 0xFFFFFFFF;
  char32_t u = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
  for (int k = 0; k < more; ++k) {
    if (i >= end || (d[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
    u = (u << 6) | (d[i++] & 0x3F);
  }
  return u;
}

// Fits a glyph of srcRows rows into dstRows rows. A taller glyph loses
// blank rows first, from the bottom, then from the top, so a descender or an
// accent survives; a glyph that is still too tall loses its bottom rows
// (the line characters, whose last rows repeat). A shorter glyph is padded
// with blank rows at the bottom.
void fitGlyph(const uint8_t* src, int srcRows, int bytesPerRow, uint8_t* dst, int dstRows) {
  int first = 0, last = srcRows - 1;  // the rows kept, inclusive
  auto row = [&](int r) { return src[r * bytesPerRow]; };
  while (last - first + 1 > dstRows) {
    if (row(last) == 0)
      --last;
    else if (row(first) == 0)
      ++first;
    else
      --last;
  }
  for (int r = 0; r < dstRows; ++r) dst[r] = first + r <= last ? row(first + r) : 0;
}

}  // namespace

std::string loadPsf(const std::string& path, int rows, uint8_t* out) {
  std::vector<uint8_t> d;
  std::string err;
  if (!readGz(path, d, err)) return err;
  size_t headerSize, count, charSize, height, width;
  bool unicode;
  bool v2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = (d[2] & 1) ? 512 : 256;
    unicode = (d[2] & 6) != 0;
    charSize = d[3];
    height = d[3];
    width = 8;
    headerSize = 4;
  } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    v2 = true;
    headerSize = le32(d, 8);
    unicode = le32(d, 12) & 1;
    count = le32(d, 16);
    charSize = le32(d, 20);
    height = le32(d, 24);
    width = le32(d, 28);
  } else {
    return "not a PSF font: " + path;
  }
  if (width == 0 || width > 8 || height == 0 || height > 64 || count == 0 || count > 65536 ||
      charSize != height * ((width + 7) / 8) || headerSize > d.size() || (v2 && headerSize < 32) ||
      (d.size() - headerSize) / charSize < count)
    return "unsupported or corrupt PSF font (need glyphs 8 pixels wide): " + path;
  const uint8_t* glyphs = d.data() + headerSize;
  if (count < 256 && !unicode) return "PSF font has fewer than 256 glyphs: " + path;

  std::map<char32_t, size_t> byChar;
  if (unicode) {
    size_t i = headerSize + count * charSize, g = 0;
    const size_t end = d.size();
    while (i < end && g < count) {
      if (!v2) {
        if (i + 1 >= end) break;
        uint16_t v = uint16_t(d[i] | d[i + 1] << 8);
        i += 2;
        if (v == 0xFFFF) {
          ++g;
        } else if (v == 0xFFFE) {
          // Sequences follow up to the glyph's terminator: only single
          // characters name a glyph.
          while (i + 1 < end && uint16_t(d[i] | d[i + 1] << 8) != 0xFFFF) i += 2;
        } else {
          byChar.emplace(v, g);
        }
      } else {
        if (d[i] == 0xFF) {
          ++g;
          ++i;
        } else if (d[i] == 0xFE) {
          ++i;  // sequences follow: only single characters are used
          while (i < end && d[i] != 0xFF) ++i;
        } else {
          char32_t u = utf8At(d, i, end);
          if (u != 0xFFFFFFFF) byChar.emplace(u, g);
        }
      }
    }
  }
  for (int c = 0; c < 256; ++c) {
    uint8_t* dst = out + c * rows;
    long g = -1;
    if (unicode) {
      auto it = byChar.find(cp437ToUnicode(uint8_t(c)));
      if (it != byChar.end()) g = long(it->second);
    } else {
      g = c;
    }
    if (c == 0 || c == 0xFF) g = -1;  // the ROM's blanks
    if (g < 0) {
      for (int r = 0; r < rows; ++r) dst[r] = 0;
      continue;
    }
    fitGlyph(glyphs + size_t(g) * charSize, int(height), 1, dst, rows);
  }
  return "";
}

#ifdef __EMSCRIPTEN__
// Packed into the page when it is built, from the same files.
std::string defaultFont16Path() { return "/fonts/default8x16.psf"; }
std::string defaultFont8Path() { return "/fonts/default8x9.psf"; }
#else
// console-data's fonts where that package is installed (a build from
// source), else the copies the zorpinex package carries, so that installing
// it asks nothing: console-data asks for a keymap.
static std::string installedFont(const char* name) {
  const std::string consoleData = std::string("/usr/share/consolefonts/") + name;
  const std::string own = std::string("/usr/share/zorpinex/fonts/") + name;
  return ::access(consoleData.c_str(), F_OK) != 0 && ::access(own.c_str(), F_OK) == 0 ? own : consoleData;
}
std::string defaultFont16Path() { return installedFont("default8x16.psf.gz"); }
std::string defaultFont8Path() { return installedFont("default8x9.psf.gz"); }
#endif

std::string loadRomFonts(const std::string& path16, const std::string& path8, RomFonts& fonts) {
  std::string err = loadPsf(path16, 16, fonts.font16.data());
  if (!err.empty()) return err;
  if (!loadPsf(path8, 8, fonts.font8.data()).empty()) {
    // Halve the 8 x 16 glyphs: each row of the small font is two rows ORed.
    for (int c = 0; c < 256; ++c)
      for (int r = 0; r < 8; ++r)
        fonts.font8[c * 8 + r] = fonts.font16[c * 16 + 2 * r] | fonts.font16[c * 16 + 2 * r + 1];
  }
  return "";
}

}  // namespace pc
