// Internal to the file service: the one number grammar shared by number items and toNumber.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace gorv::files::detail {

// A number as read, in the widths the engine's variables need.
struct NumberValue {
  bool digits = false;         // false: nothing numeric was found (the value is 0, not a failure)
  bool negative = false;       // a leading "-" (kept apart so an overflow still knows its sign)
  double d = 0;                // 0 when the value does not fit a 64-bit float
  float f = 0;                 // nearest 32-bit float of the text itself (no double rounding)
  bool doubleOverflow = false; // beyond the largest 64-bit float
  bool floatOverflow = false;  // beyond the largest 32-bit float
};

// Reads the longest number at the start of `s`: sign, digits, point, digits, E/D exponent, or
// &H/&O/&B whole numbers. Returns the count of bytes taken (0 when nothing numeric starts
// there). `scratch` is reused between calls so that reading many items does not allocate.
size_t scanNumber(std::string_view s, NumberValue& out, std::string& scratch);

}  // namespace gorv::files::detail
