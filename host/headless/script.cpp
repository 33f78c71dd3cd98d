// SPDX-License-Identifier: MIT
#include "host/headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/keymap.h"

namespace host {

namespace {

// Turns key script text into BIOS key words, with side lists of keyboard test counts and
// screenshots that refer to keys by index. A script file is opened, checked to be a regular file
// or a pipe, read whole and then parsed in one pass, where a bracketed name that is no command
// goes through namedKeyWord. The lookup in pollOf relies on the parser adding counts in key order.
// Failures come back as text in the result, and a failed parse leaves the script empty.
bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

}  // namespace

// Strips S-, C- and A- from the left into a modifier mask, then tries the rest as a function key,
// a special key, a literal and last a single character. "C-S-F1" becomes F1 with Ctrl and Shift.
uint16_t namedKeyWord(const std::string& full) {
  std::string name = full;
  unsigned mods = pc::kNone;
  // The size test leaves at least one character after a prefix: "C--" ends as "-" with Ctrl.
  while (name.size() > 2 && name[1] == '-') {
    char m = char(std::toupper(uint8_t(name[0])));
    if (m == 'S') mods |= pc::kShift;
    else if (m == 'C') mods |= pc::kCtrl;
    else if (m == 'A') mods |= pc::kAlt;
    else return 0;
    name = name.substr(2);
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() >= 2 && name.size() <= 3 &&
      std::isdigit(uint8_t(name[1])) && (name.size() == 2 || std::isdigit(uint8_t(name[2])))) {
    int n = std::atoi(name.c_str() + 1);
    return pc::functionKeyWord(n, mods);
  }
  struct Named {
    const char* name;
    uint8_t scan;
  };
  static const Named special[] = {
      {"Enter", pc::scan::kEnter}, {"Tab", pc::scan::kTab},     {"Esc", pc::scan::kEsc},
      {"Bksp", pc::scan::kBackspace}, {"Space", pc::scan::kSpace}, {"Up", pc::scan::kUp},
      {"Down", pc::scan::kDown},   {"Left", pc::scan::kLeft},   {"Right", pc::scan::kRight},
      {"Home", pc::scan::kHome},   {"End", pc::scan::kEnd},     {"PgUp", pc::scan::kPgUp},
      {"PgDn", pc::scan::kPgDn},   {"Ins", pc::scan::kIns},     {"Del", pc::scan::kDel},
  };
  for (const auto& s : special)
    if (iequals(name, s.name)) return pc::specialKeyWord(s.scan, mods);
  const char* literal = nullptr;
  if (iequals(name, "Lt")) literal = "<";
  else if (iequals(name, "Gt")) literal = ">";
  else if (iequals(name, "Hash")) literal = "#";
  if (literal) return mods == pc::kNone ? *pc::asciiKeyWord(*literal) : 0;
  // Shift is refused here even beside Ctrl or Alt, so "<S-a>" is an unknown name; the capital is
  // typed as itself.
  if (name.size() == 1 && mods != pc::kNone && !(mods & pc::kShift))
    return pc::ctrlAltKeyWord(name[0], mods);
  return 0;
}

// Binary search, so polls must ascend by key. It may stop at a later key's entry, hence the
// equality test: with the one entry {2, 3}, key 2 gives 3 and key 1 gives 0.
unsigned KeyScript::pollOf(size_t key) const {
  auto it = std::lower_bound(polls.begin(), polls.end(), key,
                             [](const Poll& p, size_t k) { return p.key < k; });
  return it != polls.end() && it->key == key ? it->count : 0;
}

ScriptResult parseKeyScript(const std::string& text) {
  ScriptResult result;
  KeyScript& script = result.script;
  int line = 1;
  // Held until the next key is added. Snaps in between leave it alone, and a second <poll N>
  // replaces it.
  unsigned pendingPoll = 0;
  auto fail = [&](const std::string& what) {
    result.script = KeyScript{};
    result.error = "key script line " + std::to_string(line) + ": " + what;
    return result;
  };
  auto addKey = [&](uint16_t word) {
    // The index is taken before the push, and keys only grows, so polls comes out sorted. "ab<poll
    // 3>c" records {2, 3}.
    if (pendingPoll) script.polls.push_back({uint32_t(script.keys.size()), pendingPoll});
    pendingPoll = 0;
    script.keys.push_back(word);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') continue;
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      // Steps back so that the loop's ++i lands on the newline, which still has to be counted in
      // line.
      --i;
      continue;
    }
    if (c == '<') {
      size_t end = text.find_first_of(">\n", i + 1);
      if (end == std::string::npos || text[end] != '>') return fail("'<' without a closing '>'");
      std::string inside = text.substr(i + 1, end - i - 1);
      i = end;
      size_t sp = inside.find(' ');
      std::string head = sp == std::string::npos ? inside : inside.substr(0, sp);
      std::string arg = sp == std::string::npos ? "" : inside.substr(sp + 1);
      while (!arg.empty() && arg.front() == ' ') arg.erase(arg.begin());
      while (!arg.empty() && arg.back() == ' ') arg.pop_back();
      if (iequals(head, "poll")) {
        char* e = nullptr;
        unsigned long n = std::strtoul(arg.c_str(), &e, 10);
        // The digit test is needed because strtoul skips blanks and takes a sign. A number too big
        // for it comes back as ULONG_MAX and fails the range test.
        if (arg.empty() || !std::isdigit(uint8_t(arg[0])) || *e != '\0' || n == 0 || n > 100000000UL)
          return fail("<poll N> needs a count from 1 to 100000000");
        pendingPoll = unsigned(n);
      } else if (iequals(head, "snap")) {
        if (arg.empty()) return fail("<snap FILE> needs a file name");
        // The index is that of the key still to come; after the last key it equals keys.size().
        script.snaps.push_back({uint32_t(script.keys.size()), line, arg});
      } else if (iequals(head, "key")) {
        char* e = nullptr;
        unsigned long w = std::strtoul(arg.c_str(), &e, 0);
        if (arg.empty() || !std::isdigit(uint8_t(arg[0])) || *e != '\0' || w > 0xFFFF)
          return fail("<key N> needs a key word 0 to 0xFFFF");
        addKey(uint16_t(w));
      } else {
        uint16_t w = inside.empty() ? 0 : namedKeyWord(inside);
        if (!w) return fail("unknown key name <" + inside + ">");
        addKey(w);
      }
      continue;
    }
    auto w = pc::asciiKeyWord(c);
    if (!w) return fail(std::string("character ") + std::to_string(uint8_t(c)) + " is not a key");
    addKey(*w);
  }
  return result;
}

ScriptResult readKeyScript(const std::string& path) {
  ScriptResult r;
  auto fail = [&](const std::string& what) {
    r.error = what;
    return r;
  };
  // Never blocks in the open: a named pipe without a writer reads as empty.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("cannot read key script " + path + ": " + std::strerror(errno));
  struct stat st{};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    const bool dir = S_ISDIR(st.st_mode);
    ::close(fd);
    return fail("cannot read key script " + path +
                (dir ? ": it is a directory" : ": not a file or a pipe"));
  }
  // Blocking again for the reads: a pipe whose writer is slow would otherwise fail with EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  if (S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxScriptBytes) text.reserve(size_t(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail("cannot read key script " + path + ": " + std::strerror(err));
    }
    if (n == 0) break;
    // Checked on what was really read, since a pipe has no size to ask for beforehand. Exactly 16
    // MiB still passes.
    if (text.size() + size_t(n) > kMaxScriptBytes) {
      ::close(fd);
      return fail("key script " + path + " is longer than 16 MiB");
    }
    text.append(buf, size_t(n));
  }
  ::close(fd);
  r = parseKeyScript(text);
  if (!r.error.empty()) r.error = path + ": " + r.error;
  return r;
}

}  // namespace host
