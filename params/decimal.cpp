// SPDX-License-Identifier: MIT
#include "params/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zx {

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// The digits of a decimal with n significant digits, m, and the power of
// ten of its first digit: m = d1 d2 ... dn stands for d1.d2...dn x 10^e.
struct Decimal {
  uint64_t m;
  int n, e;
};

constexpr uint64_t kTens[] = {1ull,
                              10ull,
                              100ull,
                              1000ull,
                              10000ull,
                              100000ull,
                              1000000ull,
                              10000000ull,
                              100000000ull,
                              1000000000ull,
                              10000000000ull,
                              100000000000ull,
                              1000000000000ull,
                              10000000000000ull,
                              100000000000000ull,
                              1000000000000000ull,
                              10000000000000000ull,
                              100000000000000000ull};

std::string digitsof(const Decimal& d) {
  std::string s(size_t(d.n), '0');
  uint64_t m = d.m;
  for (int i = d.n - 1; i >= 0; --i, m /= 10) s[size_t(i)] = char('0' + m % 10);
  return s;
}

std::string exponenttext(int e) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
  return buf;
}

bool readsas(const Decimal& d, double v) {
  const std::string s = digitsof(d) + exponenttext(d.e - d.n + 1);
  return std::strtod(s.c_str(), nullptr) == v;
}

// The n-digit decimal nearest v (v above 0), as printf rounds it.
Decimal nearest(double v, int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*e", n - 1, v);
  Decimal d{0, n, 0};
  const char* c = buf;
  for (; *c && *c != 'e'; ++c)
    if (isdigit(*c)) d.m = d.m * 10 + uint64_t(*c - '0');
  d.e = std::atoi(c + 1);
  return d;
}

// The next n-digit decimal above or below, across a power of ten too.
Decimal step(Decimal d, int by) {
  d.m = uint64_t(int64_t(d.m) + by);
  if (d.m == kTens[d.n]) {
    d.m = kTens[d.n - 1];
    ++d.e;
  } else if (d.m + 1 == kTens[d.n - 1]) {
    d.m = kTens[d.n] - 1;
    --d.e;
  }
  return d;
}

// The fewest digits that read back as v (v finite, above 0).
Decimal shortestdigits(double v) {
  for (int n = 1; n < 17; ++n) {
    // The nearest n-digit decimal reads back if any does; beside a power of
    // two the wider half of the gap may hold only the one next to it.
    const Decimal d = nearest(v, n);
    if (readsas(d, v)) return d;
    for (int by : {1, -1})
      if (const Decimal e = step(d, by); readsas(e, v)) return e;
  }
  return nearest(v, 17);
}

// A whole number written out in full: every digit of the double, not the
// shortest digits padded with zeros (the text is as long either way).
std::string wholenumber(double v) {
  char buf[320];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

}  // namespace

namespace {

// A decimal number, the whole text, as strtod reads it; nonzero when a digit
// other than 0 was written.
bool readdecimal(std::string_view s, double& v, bool& nonzero) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  int digits = 0;
  nonzero = false;
  for (; i < s.size() && isdigit(s[i]); ++i, ++digits) nonzero = nonzero || s[i] != '0';
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isdigit(s[i]); ++i, ++digits) nonzero = nonzero || s[i] != '0';
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t first = i;
    while (i < s.size() && isdigit(s[i])) ++i;
    if (i == first) return false;
  }
  if (i != s.size()) return false;
  const std::string text(s);
  // Past the largest double strtod gives an infinity, below the smallest
  // 0, each of the number's sign.
  v = std::strtod(text.c_str(), nullptr);
  return true;
}

}  // namespace

bool parsereal(std::string_view s, double& v) {
  double r;
  bool nonzero;
  if (!readdecimal(s, r, nonzero)) return false;
  // Past the largest double, or below the smallest: out of range.
  if (!std::isfinite(r) || (r == 0 && nonzero)) return false;
  v = r;
  return true;
}

bool parsedecimal(std::string_view s, double& v) {
  bool nonzero;
  return readdecimal(s, v, nonzero);
}

bool parsecount(std::string_view s, long lo, long hi, long& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '-') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && v >= lo && v <= hi;
}

std::string shortest(double v) {
  const std::string sign = std::signbit(v) ? "-" : "";
  if (std::isnan(v)) return sign + "nan";
  if (std::isinf(v)) return sign + "inf";
  if (v == 0) return sign + "0";
  Decimal d = shortestdigits(std::fabs(v));
  while (d.n > 1 && d.m % 10 == 0) {
    d.m /= 10;
    --d.n;
  }
  const std::string digits = digitsof(d);
  const std::string scientific =
      digits.substr(0, 1) + (d.n > 1 ? "." + digits.substr(1) : "") + exponenttext(d.e);
  std::string plain;
  if (d.e < 0) plain = "0." + std::string(size_t(-d.e - 1), '0') + digits;
  else if (d.n <= d.e + 1) plain = wholenumber(std::fabs(v));
  else plain = digits.substr(0, size_t(d.e + 1)) + "." + digits.substr(size_t(d.e + 1));
  return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

}  // namespace zx
