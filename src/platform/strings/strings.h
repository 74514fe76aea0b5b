// The engine's number and text helpers: text to number, the one rounding rule, and ASCII
// upper- and lower-casing. The file service reads numbers by the same grammar as toNumber.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

namespace gorv::strings {

// Text to number: blanks and tabs skipped, sign, digits, point, E/D exponent, &H &O &B.
// Always finite: a value beyond the 64-bit range gives the largest one of its sign.
double toNumber(std::string_view text);

// The nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4, -2.5 gives -2):
// how the engine makes every number whole. NaN and the infinities come back as they are, for
// the caller's range test. Exact for every value, whatever the processor's rounding mode.
inline double roundHalfEven(double v) {
  const double whole = std::floor(v);
  const double diff = v - whole;
  return diff > 0.5 || (diff == 0.5 && std::fmod(whole, 2.0) != 0) ? whole + 1 : whole;
}

// Upper- and lower-casing of A-Z and a-z only.
std::string upper(std::string_view s);
std::string lower(std::string_view s);

}  // namespace gorv::strings
