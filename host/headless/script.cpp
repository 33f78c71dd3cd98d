#include "host/headless/script.h"

#include <cctype>
#include <cstdlib>

#include "pc/keymap.h"

namespace host {

namespace {

bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

}  // namespace

uint16_t namedKeyWord(const std::string& full) {
  std::string name = full;
  unsigned mods = pc::kNone;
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
  if (name.size() == 1 && mods != pc::kNone && !(mods & pc::kShift))
    return pc::ctrlAltKeyWord(name[0], mods);
  return 0;
}

ScriptResult parseKeyScript(const std::string& text) {
  ScriptResult result;
  int line = 1;
  unsigned pendingPoll = 0;
  auto fail = [&](const std::string& what) {
    result.tokens.clear();
    result.error = "key script line " + std::to_string(line) + ": " + what;
    return result;
  };
  auto addKey = [&](uint16_t word) {
    ScriptToken t;
    t.kind = ScriptToken::Kind::Key;
    t.word = word;
    t.poll = pendingPoll;
    t.line = line;
    pendingPoll = 0;
    result.tokens.push_back(t);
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
        if (arg.empty() || *e != '\0' || n == 0 || n > 100000000UL)
          return fail("<poll N> needs a count from 1 to 100000000");
        pendingPoll = unsigned(n);
      } else if (iequals(head, "snap")) {
        if (arg.empty()) return fail("<snap FILE> needs a file name");
        ScriptToken t;
        t.kind = ScriptToken::Kind::Snap;
        t.file = arg;
        t.line = line;
        result.tokens.push_back(t);
      } else if (iequals(head, "key")) {
        char* e = nullptr;
        unsigned long w = std::strtoul(arg.c_str(), &e, 0);
        if (arg.empty() || *e != '\0' || w > 0xFFFF) return fail("<key N> needs a key word 0 to 0xFFFF");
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

}  // namespace host
