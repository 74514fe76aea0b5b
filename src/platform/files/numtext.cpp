// Number text both ways: the number grammar of items and of strings::toNumber, and numberText.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/files/numscan.h"
#include "platform/files/numtext.h"
#include "platform/strings/strings.h"

namespace gorv::files {

namespace detail {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

void setFromDouble(NumberValue& out, double v) {
  out.digits = true;
  if (!std::isfinite(v)) {
    out.doubleOverflow = out.floatOverflow = true;
    return;
  }
  out.d = v;
  if (std::fabs(v) > double(FLT_MAX)) {
    out.floatOverflow = true;
  } else {
    out.f = float(v);
  }
}

// "&H1F", "&O17", "&B101": whole numbers; no sign, no point.
size_t scanRadix(std::string_view s, NumberValue& out) {
  if (s.size() < 3 || s[0] != '&') return 0;
  const char k = s[1];
  const int base = (k == 'H' || k == 'h') ? 16 : (k == 'O' || k == 'o') ? 8 : (k == 'B' || k == 'b') ? 2 : 0;
  if (base == 0) return 0;
  size_t q = 2;
  double v = 0;
  for (; q < s.size(); ++q) {
    const int dv = digitValue(s[q]);
    if (dv >= base) break;
    v = v * base + dv;  // grows to infinity on absurdly long input, which reads as an overflow
  }
  if (q == 2) return 0;
  setFromDouble(out, v);
  return q;
}

}  // namespace

size_t scanNumber(std::string_view s, NumberValue& out, std::string& scratch) {
  out = NumberValue{};
  if (!s.empty() && s[0] == '&') return scanRadix(s, out);

  const size_t n = s.size();
  size_t p = 0;
  bool neg = false;
  if (p < n && (s[p] == '+' || s[p] == '-')) {
    neg = s[p] == '-';
    ++p;
  }
  const size_t ib = p;
  while (p < n && isDigit(s[p])) ++p;
  const size_t ie = p;
  size_t fb = p, fe = p;
  if (p < n && s[p] == '.') {
    fb = fe = p + 1;
    while (fe < n && isDigit(s[fe])) ++fe;
    p = fe;
  }
  if (ie == ib && fe == fb) return 0;

  // The exponent letter only belongs to the number when digits follow it.
  long long exp = 0;
  if (p < n && (s[p] == 'E' || s[p] == 'e' || s[p] == 'D' || s[p] == 'd')) {
    size_t q = p + 1;
    bool eneg = false;
    if (q < n && (s[q] == '+' || s[q] == '-')) {
      eneg = s[q] == '-';
      ++q;
    }
    if (q < n && isDigit(s[q])) {
      while (q < n && isDigit(s[q])) {
        if (exp < 1000000000LL) exp = exp * 10 + (s[q] - '0');  // saturates; far past any range
        ++q;
      }
      if (eneg) exp = -exp;
      p = q;
    }
  }

  out.digits = true;
  out.negative = neg;

  // Significant digits only, so the converter sees a short, bounded exponent whatever the
  // count of leading or trailing zeros in the text.
  const size_t intLen = ie - ib, total = intLen + (fe - fb);
  auto at = [&](size_t i) { return i < intLen ? s[ib + i] : s[fb + (i - intLen)]; };
  size_t first = 0;
  while (first < total && at(first) == '0') ++first;
  if (first == total) return p;  // zero
  size_t last = total;
  while (at(last - 1) == '0') --last;
  const long long k = static_cast<long long>(intLen) - static_cast<long long>(first) + exp;  // 0.ddd x 10^k

  if (k > 400) {
    out.doubleOverflow = out.floatOverflow = true;
    return p;
  }
  if (k < -400) return p;  // below the smallest denormal: 0

  scratch.assign("0.");
  if (first < intLen) scratch.append(s.substr(ib + first, std::min(last, intLen) - first));
  if (last > intLen) {
    const size_t from = std::max(first, intLen) - intLen;
    scratch.append(s.substr(fb + from, last - intLen - from));
  }
  char eb[24];
  eb[0] = 'e';
  auto er = std::to_chars(eb + 1, eb + sizeof eb, k);
  scratch.append(eb, er.ptr);

  const char* b = scratch.data();
  const char* e = b + scratch.size();
  double d = 0;
  auto rd = std::from_chars(b, e, d, std::chars_format::general);
  if (rd.ec == std::errc::result_out_of_range) {
    if (k > 0) out.doubleOverflow = out.floatOverflow = true;
    return p;  // else an underflow: 0
  }
  if (rd.ec != std::errc() || !std::isfinite(d)) {
    out.doubleOverflow = out.floatOverflow = true;
    return p;
  }
  out.d = neg ? -d : d;
  if (d > double(FLT_MAX)) {
    out.floatOverflow = true;
    return p;
  }
  // The float comes from the text itself: rounding via the double could land one ulp off.
  float f = 0;
  auto rf = std::from_chars(b, e, f, std::chars_format::general);
  if (rf.ec != std::errc()) f = 0;  // an underflow below the smallest float denormal
  out.f = neg ? -f : f;
  return p;
}

}  // namespace detail

namespace {

// Digits rounded to `digits` significant places of the exact binary value, then the plain or
// exponent form.
std::string floatingText(double v, int digits, char letter, int maxPlainE, int minPlainEN) {
  if (std::isnan(v)) return " nan";
  if (std::isinf(v)) return v > 0 ? " inf" : "-inf";
  if (v == 0) return " 0";

  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, digits - 1);
  std::string_view t(buf, size_t(r.ptr - buf));  // "d.ddddddde+XX"
  const size_t ePos = t.find('e');
  char mant[32];
  int n = 0;
  for (size_t i = 0; i < ePos; ++i)
    if (t[i] != '.') mant[n++] = t[i];
  while (n > 1 && mant[n - 1] == '0') --n;
  int e = std::atoi(std::string(t.substr(ePos + 1)).c_str());

  std::string out(v < 0 ? "-" : " ");
  if (e <= maxPlainE && e - n >= minPlainEN) {
    if (e >= 0) {
      for (int j = 0; j <= e; ++j) out += j < n ? mant[j] : '0';
      if (n > e + 1) {
        out += '.';
        out.append(mant + e + 1, size_t(n - e - 1));
      }
    } else {
      out += '.';  // the lone 0 before the point is dropped
      out.append(size_t(-e - 1), '0');
      out.append(mant, size_t(n));
    }
  } else {
    out += mant[0];
    if (n > 1) {
      out += '.';
      out.append(mant + 1, size_t(n - 1));
    }
    out += letter;
    out += e < 0 ? '-' : '+';
    const int a = e < 0 ? -e : e;
    if (a < 10) out += '0';
    out += std::to_string(a);
  }
  return out;
}

}  // namespace

std::string numberText(float v) { return floatingText(double(v), 7, 'E', 6, -8); }

std::string numberText(double v) { return floatingText(v, 16, 'D', 15, -17); }

std::string numberText(int32_t v) {
  std::string s = std::to_string(v);
  if (v >= 0) s.insert(s.begin(), ' ');
  return s;
}

std::string numberText(int16_t v) { return numberText(int32_t(v)); }

std::string ltrim(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

}  // namespace gorv::files
