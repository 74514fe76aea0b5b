// The number and text helpers. toNumber reads by the file service's number grammar.
#include "platform/strings/strings.h"

#include <cfloat>

#include "platform/files/numscan.h"

namespace gorv::strings {

double toNumber(std::string_view text) {
  std::string packed;
  packed.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t') packed += c;
  files::detail::NumberValue v;
  std::string scratch;
  files::detail::scanNumber(packed, v, scratch);
  if (!v.digits) return 0;
  // Kept finite so that callers never meet an infinity from text.
  if (v.doubleOverflow) return v.negative ? -DBL_MAX : DBL_MAX;
  return v.d;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

}  // namespace gorv::strings
