// Number text: how the engine writes a number into a file, a log line or a name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace gorv::files {

// Number text: a leading blank unless negative; floats to 7 (float) or 16 (double) digits.
std::string numberText(float v);
std::string numberText(double v);
std::string numberText(int32_t v);
std::string numberText(int16_t v);
std::string ltrim(std::string_view s);
// Number text without its leading blank (.5, -.5, 1.234568E+07, 2), for a number inside a name
// or joined to other text.
template <class T>
std::string plainNumber(T v) {
  return ltrim(numberText(v));
}

}  // namespace gorv::files
