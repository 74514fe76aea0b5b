// Fuzzes the text-file reader and number text.
//
// Input layout: the first byte picks the order of item types read, the rest is the file. Every
// read must take at least one byte, so the reads end within the file's size; number text must
// read back to the same number text.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fail.h"
#include "platform/files/numtext.h"
#include "platform/files/textfile.h"
#include "platform/strings/strings.h"

namespace {

using namespace gorv;
using namespace gorv::files;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void readAll(Failures& fail, uint8_t pattern, const std::string& bytes) {
  Reader r(fail);
  r.openBytes(bytes);
  std::string text;
  size_t reads = 0;
  for (unsigned i = 0; !r.eof(); ++i) {
    check(++reads <= bytes.size() + 1);
    switch ((pattern >> (2 * (i % 4))) & 3) {
      case 0:
        if (i % 7 == 6) {
          r.readLine(text);
          check(text.find_first_of("\r\n") == std::string::npos);
        } else {
          r.read(text);
        }
        break;
      case 1: {
        float f = 1;
        if (r.read(f)) check(std::isfinite(f) && std::fabs(f) <= FLT_MAX);
        else check(f == 0);
        numberText(f);
        break;
      }
      case 2: {
        double d = 1;
        if (r.read(d)) {
          check(std::isfinite(d));
          // A number standing alone is the number read (but past the 64-bit range).
          if (r.lastItem().number && std::fabs(d) != DBL_MAX) check(r.lastItem().value == d);
        } else {
          check(d == 0);
        }
        numberText(d);
        break;
      }
      default: {
        int16_t v = 1;
        int32_t w = 1;
        if (!r.read(v)) check(v == 0);
        if (!r.eof() && !r.read(w)) check(w == 0);
        break;
      }
    }
  }
  // Past the end every read fails with 62 and a neutral value.
  const int before = fail.count;
  text = "x";
  check(!r.read(text) && text.empty() && fail.lastCode == 62 && fail.count == before + 1);
}

// Number text of a float (or double) built from the input's bits must read back as the same text.
void roundTrips(const uint8_t* data, size_t size) {
  Failures fail;
  Reader r(fail);
  if (size >= 4) {
    float f;
    std::memcpy(&f, data, 4);
    const std::string t = numberText(f);
    if (std::isfinite(f)) {
      r.openBytes(t);
      float back = 0;
      check(r.read(back));
      check(numberText(back) == t);
      check(numberText(float(strings::toNumber(t))) == t);
      // The engine's own number text is a number standing alone, ending its line.
      check(r.lastItem().number && r.lastItem().endsLine);
    }
  }
  if (size >= 8) {
    double d;
    std::memcpy(&d, data, 8);
    const std::string t = numberText(d);
    if (std::isfinite(d)) {
      r.openBytes(t);
      double back = 0;
      check(r.read(back));
      // 16 digits do not always pin one double, but the value must be within rounding reach.
      check(back == d || std::fabs(back - d) <= std::fabs(d) * 1e-15);
      check(strings::toNumber(t) == back);
    }
  }
  check(fail.count == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Failures fail;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  readAll(fail, data[0], bytes);
  roundTrips(data + 1, size - 1);

  // toNumber takes any text and always gives a finite number.
  check(std::isfinite(strings::toNumber(bytes)));
  strings::upper(bytes);
  strings::lower(bytes);
  return 0;
}
