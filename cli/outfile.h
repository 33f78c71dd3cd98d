// SPDX-License-Identifier: MIT
// A file that appears under its name only when it is complete: it is written
// under a temporary name in the same directory and renamed at the end. A
// failed write, an exception or a terminating signal removes the temporary
// file, so a partial file never exists under the name. The temporary file
// is locked while it is written (flock), so that a later run can tell one
// left by a run that was killed from one that a live run is writing.
#pragma once
#include <cstdio>
#include <string>

namespace zx::cli {

class OutFile {
 public:
  // replace: an existing file of that name may be replaced (--force);
  // otherwise finishing fails if the name is taken by then.
  OutFile(const std::string& path, bool replace);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  FILE* stream() { return file_; }
  const std::string& path() const { return path_; }
  // Flushes, syncs, closes and renames. Throws Failure on any error, after
  // removing the temporary file.
  void finish();
  // The same, except that a file that took the name meanwhile (another run
  // of the same sweep finished it first) is kept: ours is removed and false
  // returned.
  bool finishunlesstaken();

 private:
  void discard();
  void unlock();
  bool settle(bool keeptaken);

  std::string path_, temp_;
  bool replace_;
  FILE* file_ = nullptr;
  int lock_ = -1;  // holds the lock from the file's creation until it is renamed or removed

};

// Terminating signals remove the file being written before the process
// ends by them; a file-size limit makes writes fail instead of ending it.
void installsignalcleanup();
// A progress line is on the terminal without its line break: a signal
// ends the line before the process goes, so the shell's prompt starts on
// a line of its own.
void setlineopen(bool open);

}  // namespace zx::cli
