// SPDX-License-Identifier: MIT
#include "host/modulefile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

namespace {

// Someone other than root and owner may change what is at this place: its
// owner is another, or its group or everyone may write it (in a folder,
// unless it is sticky: there each may change only their own entries, and
// the entry on our path is looked at next).
bool othersMayWrite(const struct stat& st, uid_t owner) {
  if (st.st_uid != 0 && st.st_uid != owner) return true;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  return !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX));
}

bool readAt(int fd, void* to, size_t n, off_t at) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
    at += got;
  }
  return true;
}

// The bytes an ELF file's headers say it has (at least), or 0 when it is
// no 64-bit ELF file this check can read (the loader then says what it is).
uint64_t elfExtent(int fd, uint64_t size) {
  Elf64_Ehdr eh{};
  if (size < sizeof eh || !readAt(fd, &eh, sizeof eh, 0)) return 0;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return 0;
  uint64_t need = sizeof eh;
  auto cover = [&need](uint64_t offset, uint64_t length) {
    // An offset and length that overflow name more than any file holds.
    const uint64_t end = offset + length < offset ? UINT64_MAX : offset + length;
    if (end > need) need = end;
  };
  if (eh.e_shnum) cover(eh.e_shoff, uint64_t(eh.e_shnum) * eh.e_shentsize);
  if (eh.e_phnum == 0 || eh.e_phentsize != sizeof(Elf64_Phdr)) return need;
  cover(eh.e_phoff, uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr));
  if (need > size) return need;
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  if (!readAt(fd, ph.data(), ph.size() * sizeof(Elf64_Phdr), off_t(eh.e_phoff))) return need;
  for (const Elf64_Phdr& p : ph)
    if (p.p_filesz) cover(p.p_offset, p.p_filesz);
  return need;
}

}  // namespace

std::string checkModuleFile(const std::string& path, uid_t owner) {
  const std::string refusing = "refusing the window module " + path + ": ";
  // Every folder from the root down, then the file: any of them that
  // another user may change could have the file replaced under us.
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) return refusing + folder + ": " + std::strerror(errno);
    if (othersMayWrite(st, owner))
      return refusing + "the folder " + folder + " may be written by others than root and the program's owner";
  }
  // Non-blocking, so that a named pipe in its place cannot hold us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return refusing + std::strerror(errno);
  struct stat st{};
  std::string problem;
  if (::fstat(fd, &st) != 0) {
    problem = refusing + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    problem = refusing + "it is not a regular file";
  } else if (othersMayWrite(st, owner)) {
    problem = refusing + "it may be written by others than root and the program's owner";
  } else if (const uint64_t need = elfExtent(fd, uint64_t(st.st_size)); need > uint64_t(st.st_size)) {
    problem = "cannot load the window module: " + path + " is damaged (" + std::to_string(st.st_size) +
              " bytes, where its headers name " + std::to_string(need) + ")";
  }
  ::close(fd);
  return problem;
}

}  // namespace host
