// SPDX-License-Identifier: MIT
// Arrays for numpy: the .npy format (version 1.0) written row by row, and
// .npz archives of several such arrays whose rows arrive interleaved.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zx::cli {

// One array: its dtype ("<f8" double, "<i2" 16-bit integer, "|u1" byte,
// all little-endian as this machine keeps them) and its shape, in C order.
// A row is one index of the first axis: the product of the other axes'
// lengths in elements, one element for an array of one axis.
struct NpyArray {
  std::string dtype;
  std::vector<std::uint64_t> shape;
};

// Bytes per element of a dtype this writer knows; 0 for any other.
int npyelementsize(const std::string& dtype);

class NpyWriter {
 public:
  // Writes the header to f at once; name is for messages. A dtype it does
  // not know or an empty shape is a mistake of the caller
  // (std::invalid_argument). Write errors throw Failure (status 1).
  NpyWriter(FILE* f, const std::string& name, const NpyArray& array);
  NpyWriter(const NpyWriter&) = delete;
  NpyWriter& operator=(const NpyWriter&) = delete;

  // n rows, one after the other in memory.
  void rows(const void* data, std::uint64_t n = 1);
  // Every row is in (std::logic_error when one is missing); f is the
  // caller's to flush and close.
  void finish() const;

  std::uint64_t rowbytes() const { return rowbytes_; }
  // All that was written so far, the header included: its length and its
  // CRC-32 (as zip stores it).
  std::uint64_t written() const { return written_; }
  std::uint32_t crc() const { return crc_; }

  // The header of such an array, padded so that the data starts at a
  // multiple of 64 bytes.
  static std::string header(const NpyArray& array);

 private:
  void put(const void* data, std::uint64_t n);

  FILE* file_;
  std::string name_;
  std::uint64_t rowbytes_, rowcount_, rowsdone_ = 0, written_ = 0;
  std::uint32_t crc_ = 0;
};

// A .npz archive: a zip of NAME.npy members, stored without compression,
// with zip64 records for any member or offset from zip64from bytes on (a
// lower limit is for tests). Each member streams to a scratch file beside
// the archive (cli/scratch.h); finish() puts them together under the
// archive's name through an OutFile, so the archive appears only when it
// is complete and nothing of it is left when it is not.
class NpzWriter {
 public:
  struct Member {
    std::string name;  // without ".npy"
    NpyArray array;
  };
  static constexpr std::uint64_t kZip64From = 0xFFFFFFFFu;

  NpzWriter(const std::string& path, bool force, std::vector<Member> members,
            std::uint64_t zip64from = kZip64From);
  ~NpzWriter();
  NpzWriter(const NpzWriter&) = delete;
  NpzWriter& operator=(const NpzWriter&) = delete;

  // The next n rows of member number member (in the order given).
  void row(int member, const void* data, std::uint64_t n = 1);
  void finish();

 private:
  struct Open;
  std::string path_;
  bool force_;
  std::uint64_t zip64from_;
  std::vector<std::unique_ptr<Open>> members_;
};

}  // namespace zx::cli
