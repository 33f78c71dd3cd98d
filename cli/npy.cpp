// SPDX-License-Identifier: MIT
#include "cli/npy.h"

#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "cli/failure.h"
#include "cli/outfile.h"
#include "cli/scratch.h"

namespace zx::cli {

// This fails the build on a big-endian machine. The dtypes below name little-endian elements, and
// rows() copies the caller's memory unswapped.
static_assert(std::endian::native == std::endian::little, "the arrays are written as memory holds them");

namespace {

// The dtypes a header may name, with their bytes per element. A row's length in bytes is worked
// out from size, so a wrong entry would shift every row after the first.
struct DtypeSize {
  const char* dtype;
  int size;
};
constexpr DtypeSize kDtypes[] = {{"<f8", 8}, {"<f4", 4}, {"<i2", 2}, {"<i4", 4}, {"<u2", 2}, {"|u1", 1}};

// Carries crc on over n more bytes. zlib takes the length as a uInt, which a 64-bit count can
// overflow, so the data goes in pieces of at most 1 GiB: 2.5 GiB takes three calls, each starting
// from the last one's result. With n = 0 crc comes back unchanged.
std::uint32_t crcof(std::uint32_t crc, const void* data, std::uint64_t n) {
  const auto* p = static_cast<const Bytef*>(data);
  while (n > 0) {
    const uInt step = n > (1u << 30) ? uInt(1u << 30) : uInt(n);
    crc = std::uint32_t(::crc32(crc, p, step));
    p += step;
    n -= step;
  }
  return crc;
}

std::string why() { return std::strerror(errno); }

// Little-endian fields of the zip records.
void put16(std::string& s, std::uint64_t v) {
  for (int i = 0; i < 2; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put32(std::string& s, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put64(std::string& s, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// Every member carries the same time, 1 January 1980 at midnight (the
// first a zip can say), so that the same arrays make the same archive.
constexpr std::uint64_t kDosTime = 0, kDosDate = (1 << 5) | 1;
// In a 32-bit field this value says that the true one is in a zip64 record. A size of exactly
// 0xFFFFFFFF therefore has to go there too, which is why the limits are tested with >=.
constexpr std::uint64_t kSentinel32 = 0xFFFFFFFFu;
constexpr std::uint64_t kUnixRegular644 = 0100644;

}  // namespace

int npyelementsize(const std::string& dtype) {
  for (const DtypeSize& d : kDtypes)
    if (dtype == d.dtype) return d.size;
  return 0;
}

std::string NpyWriter::header(const NpyArray& array) {
  if (npyelementsize(array.dtype) == 0) throw std::invalid_argument("npy: unknown dtype " + array.dtype);
  if (array.shape.empty()) throw std::invalid_argument("npy: an array needs at least one axis");
  std::string shape = "(";
  for (size_t i = 0; i < array.shape.size(); ++i) {
    if (i) shape += ", ";
    shape += std::to_string(array.shape[i]);
  }
  // A Python tuple of one element needs its comma: (5,) and not (5).
  shape += array.shape.size() == 1 ? ",)" : ")";
  std::string dict = "{'descr': '" + array.dtype + "', 'fortran_order': False, 'shape': " + shape + ", }";
  // Magic, version and length take 10 bytes; the dict ends in a line break.
  const size_t total = (10 + dict.size() + 1 + 63) / 64 * 64;
  // A dict of 63 bytes gives total = 137 / 64 * 64 = 128, so 54 spaces and the line break bring it
  // to 118, and the 10 bytes in front make 128. A dict of 53 bytes fits 64 exactly and gets no
  // spaces.
  dict.append(total - 10 - dict.size() - 1, ' ');
  dict += '\n';
  if (dict.size() > 0xFFFF) throw std::invalid_argument("npy: a header too long for version 1.0");
  // The length is given because the last byte is zero, where a plain C string would end.
  std::string h("\x93NUMPY\x01\x00", 8);
  put16(h, dict.size());
  return h + dict;
}

NpyWriter::NpyWriter(FILE* f, const std::string& name, const NpyArray& array) : file_(f), name_(name) {
  const std::string h = header(array);
  rowcount_ = array.shape[0];
  // Starts at one element and grows by each axis after the first: "<f4" with shape (100, 640, 3)
  // gives 4 * 640 * 3 = 7680 bytes.
  rowbytes_ = std::uint64_t(npyelementsize(array.dtype));
  for (size_t i = 1; i < array.shape.size(); ++i) rowbytes_ *= array.shape[i];
  put(h.data(), h.size());
}

// Header and rows both pass through here, so crc_ and written_ describe exactly the bytes handed
// to the file, as the zip records need.
void NpyWriter::put(const void* data, std::uint64_t n) {
  if (n > 0 && std::fwrite(data, 1, n, file_) != n) writefailed("cannot write " + name_ + ": " + why());
  crc_ = crcof(crc_, data, n);
  written_ += n;
}

void NpyWriter::rows(const void* data, std::uint64_t n) {
  // Written as a subtraction because rowsdone_ + n could wrap; rowsdone_ never exceeds rowcount_.
  if (n > rowcount_ - rowsdone_) throw std::logic_error("npy: more rows than the shape holds");
  put(data, n * rowbytes_);
  rowsdone_ += n;
}

void NpyWriter::finish() const {
  if (rowsdone_ != rowcount_) throw std::logic_error("npy: rows missing");
}

// One member and its scratch file. The destructor closes the file, also for members already made
// when the archive's constructor throws at a later one.
struct NpzWriter::Open {
  std::string name;  // in the archive
  FILE* file = nullptr;
  std::unique_ptr<NpyWriter> writer;
  ~Open() {
    if (file) std::fclose(file);
  }
};

NpzWriter::NpzWriter(const std::string& path, bool force, std::vector<Member> members, std::uint64_t zip64from)
    : path_(path), force_(force), zip64from_(zip64from) {
  for (Member& m : members) {
    auto open = std::make_unique<Open>();
    open->name = m.name + ".npy";
    const int fd = scratchfile(path);
    open->file = ::fdopen(fd, "w+b");
    if (!open->file) {
      // The reason is read before close, which may change errno. Until fdopen succeeds the
      // descriptor has no other owner.
      const std::string err = why();
      ::close(fd);
      writefailed("cannot write " + path + ": " + err);
    }
    open->writer = std::make_unique<NpyWriter>(open->file, path, m.array);
    members_.push_back(std::move(open));
  }
}

NpzWriter::~NpzWriter() = default;

void NpzWriter::row(int member, const void* data, std::uint64_t n) { members_.at(size_t(member))->writer->rows(data, n); }

// Checks and flushes every member before the output is opened, then writes each member's local
// header and data, the central directory and the end records.
void NpzWriter::finish() {
  for (const auto& m : members_) {
    m->writer->finish();
    // The copy below reads through the descriptor and would miss bytes still in the stdio buffer.
    if (std::fflush(m->file) != 0 || std::ferror(m->file)) writefailed("cannot write " + path_ + ": " + why());
  }
  OutFile out(path_, force_);
  FILE* f = out.stream();
  auto emit = [&](const void* data, size_t n) {
    if (n > 0 && std::fwrite(data, 1, n, f) != n) writefailed("cannot write " + path_ + ": " + why());
  };
  std::string central;
  std::uint64_t offset = 0;
  bool anywide = false;
  std::vector<char> buf(1 << 20);
  for (const auto& m : members_) {
    const std::uint64_t size = m->writer->written(), crc = m->writer->crc();
    // The two are independent: a small member that follows a huge one has a wide offset and a
    // plain size.
    const bool widesize = size >= zip64from_, wideoffset = offset >= zip64from_;
    anywide = anywide || widesize || wideoffset;
    const std::uint64_t needed = widesize || wideoffset ? 45 : 20;

    std::string local;
    put32(local, 0x04034b50);
    put16(local, needed);
    put16(local, 0);  // flags
    put16(local, 0);  // stored
    put16(local, kDosTime);
    put16(local, kDosDate);
    put32(local, crc);
    put32(local, widesize ? kSentinel32 : size);
    put32(local, widesize ? kSentinel32 : size);
    put16(local, m->name.size());
    put16(local, widesize ? 20 : 0);
    local += m->name;
    // Two ids of 2 bytes and two sizes of 8 make the 20 bytes announced above.
    if (widesize) {
      put16(local, 1);
      put16(local, 16);
      put64(local, size);
      put64(local, size);
    }
    emit(local.data(), local.size());
    std::uint64_t copied = 0;
    const int fd = ::fileno(m->file);
    while (copied < size) {
      const size_t want = size - copied < buf.size() ? size_t(size - copied) : buf.size();
      const ssize_t got = ::pread(fd, buf.data(), want, off_t(copied));
      if (got < 0 && errno == EINTR) continue;
      // The header already promises size bytes, so an early end has to fail here.
      if (got <= 0) writefailed("cannot write " + path_ + ": " + (got < 0 ? why() : "a scratch file came up short"));
      emit(buf.data(), size_t(got));
      copied += std::uint64_t(got);
    }

    // Holds just the values whose 32-bit fields carry the sentinel, sizes before offset: 8, 16 or
    // 24 bytes, plus 4 for id and length.
    std::string extra;
    if (widesize) {
      put64(extra, size);
      put64(extra, size);
    }
    if (wideoffset) put64(extra, offset);
    put32(central, 0x02014b50);
    put16(central, (3 << 8) | needed);  // made on Unix
    put16(central, needed);
    put16(central, 0);
    put16(central, 0);
    put16(central, kDosTime);
    put16(central, kDosDate);
    put32(central, crc);
    put32(central, widesize ? kSentinel32 : size);
    put32(central, widesize ? kSentinel32 : size);
    put16(central, m->name.size());
    put16(central, extra.empty() ? 0 : 4 + extra.size());
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, kUnixRegular644 << 16);
    put32(central, wideoffset ? kSentinel32 : offset);
    central += m->name;
    if (!extra.empty()) {
      put16(central, 1);
      put16(central, extra.size());
      central += extra;
    }
    // Where the next local header starts. A plain one is 30 bytes and the name, so "a.npy" with
    // 168 bytes of data moves it by 203.
    offset += local.size() + size;
  }

  const std::uint64_t cdoffset = offset, cdsize = central.size(), n = members_.size();
  const bool widecd = cdoffset >= zip64from_ || cdsize >= zip64from_;
  std::string end = central;
  if (anywide || widecd) {
    const std::uint64_t at = cdoffset + cdsize;
    put32(end, 0x06064b50);
    // The bytes of this record that follow this field: 2 + 2 + 4 + 4 + 4 * 8.
    put64(end, 44);
    put16(end, 45);
    put16(end, 45);
    put32(end, 0);
    put32(end, 0);
    put64(end, n);
    put64(end, n);
    put64(end, cdsize);
    put64(end, cdoffset);
    put32(end, 0x07064b50);
    put32(end, 0);
    // The zip64 end record starts right after the central directory, and this locator points back
    // to it.
    put64(end, at);
    put32(end, 1);
  }
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, n);
  put16(end, n);
  put32(end, widecd ? kSentinel32 : cdsize);
  put32(end, widecd ? kSentinel32 : cdoffset);
  put16(end, 0);
  emit(end.data(), end.size());
  out.finish();
}

}  // namespace zx::cli
