// Fuzzes the values of GORV_CLOCK_START and GORV_DATE, and the headless clock that starts from
// them.
//
// Input layout: parts split at 0x1E: the GORV_CLOCK_START value, the GORV_DATE value, and up
// to 8 bytes of a time to let pass (little-endian; a whole number of 1/64 s below 2^45, some
// 17,000 years). An accepted value lies in its range and reads back the same from its plain
// form; a refused one changes nothing, and the environment reading takes the same decision.
// The clock starts at the accepted date and time (12:00:00 and a fixed date otherwise), and
// after the time has passed it shows the date and time that a count of days and seconds
// gives, and one day later the next date.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/fail.h"
#include "platform/headless/headless.h"

namespace {

using namespace gorv;
using fuzz::check;

bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int monthDays(long long y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1 January of year 1 to the date, counted year by year and month by month: another
// way than the device's own, to check it by.
long long dayNumber(long long y, int m, int d) {
  const long long before = y - 1;
  long long n = before * 365 + before / 4 - before / 100 + before / 400;
  for (int k = 1; k < m; ++k) n += monthDays(y, k);
  return n + d - 1;
}

void dateOf(long long n, long long& y, int& m, int& d) {
  y = n / 366 + 1;  // never past the year, then walk forward
  while (dayNumber(y + 1, 1, 1) <= n) ++y;
  n -= dayNumber(y, 1, 1);
  m = 1;
  while (n >= monthDays(y, m)) n -= monthDays(y, m++);
  d = int(n) + 1;
}

// Sets or clears a variable: an empty value counts as unset.
void setVariable(const char* name, std::string_view value) {
  if (value.empty()) ::unsetenv(name);
  else ::setenv(name, std::string(value).c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view part[3];
  const int n = fuzz::splitParts({reinterpret_cast<const char*>(data), size}, part, 3);
  const std::string_view clockText = part[0], dateText = n > 1 ? part[1] : std::string_view();
  uint64_t raw = 0;
  if (n > 2) std::memcpy(&raw, part[2].data(), std::min<size_t>(part[2].size(), sizeof raw));
  const double passes = double(raw % (uint64_t(1) << 45)) / 64;

  int start = -1;
  const bool clockOk = headless::parseClockStart(clockText, start);
  check(clockOk ? start >= 0 && start < 86400 : start == -1);
  int year = -1, month = -1, day = -1;
  const bool dateOk = headless::parseDate(dateText, year, month, day);
  if (dateOk) {
    check(year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= monthDays(year, month));
  } else {
    check(year == -1 && month == -1 && day == -1);
  }
  // The plain forms read back the same.
  char plain[32];
  if (clockOk) {
    std::snprintf(plain, sizeof plain, "%02d:%02d:%02d", start / 3600, start / 60 % 60, start % 60);
    int again = -1;
    check(headless::parseClockStart(plain, again) && again == start);
  }
  if (dateOk) {
    std::snprintf(plain, sizeof plain, "%02d-%02d-%04d", month, day, year);
    int y = 0, m = 0, d = 0;
    check(headless::parseDate(plain, y, m, d) && y == year && m == month && d == day);
  }

  // The environment gives the same; only accepted values are read from it (a refused one is
  // reported on standard error, which would flood the fuzzer's output).
  if (clockOk && dateOk && clockText.find('\0') == std::string_view::npos &&
      dateText.find('\0') == std::string_view::npos) {
    setVariable("GORV_CLOCK_START", clockText);
    setVariable("GORV_DATE", dateText);
    const headless::Options o = headless::Options::fromEnvironment();
    check(o.clockStart == start && o.year == year && o.month == month && o.day == day);
  }

  headless::Options o = fuzz::fuzzOptions();
  o.clockStart = clockOk ? start : 12 * 3600;
  o.year = dateOk ? year : 2024;
  o.month = dateOk ? month : 2;
  o.day = dateOk ? day : 29;
  Failures fail;
  std::unique_ptr<Device> device = makeHeadlessDevice(fail, o);
  const LocalTime first = device->localTime();
  check(first.year == o.year && first.month == o.month && first.day == o.day);
  check(first.hour * 3600 + first.minute * 60 + first.second == o.clockStart);
  check(first.secondsSinceMidnight == o.clockStart);

  device->sleep(passes);
  const double total = o.clockStart + device->now();
  const long long days = (long long)(total / 86400);
  const int second = int(total - double(days) * 86400);
  long long y = 0;
  int m = 0, d = 0;
  dateOf(dayNumber(o.year, o.month, o.day) + days, y, m, d);
  const LocalTime later = device->localTime();
  check(later.year == y && later.month == m && later.day == d);
  check(later.hour == second / 3600 && later.minute == second / 60 % 60 && later.second == second % 60);

  device->sleep(86400);
  const LocalTime next = device->localTime();
  check(next.hour == later.hour && next.minute == later.minute && next.second == later.second);
  if (later.day < monthDays(later.year, later.month)) {
    check(next.year == later.year && next.month == later.month && next.day == later.day + 1);
  } else if (later.month < 12) {
    check(next.year == later.year && next.month == later.month + 1 && next.day == 1);
  } else {
    check(next.year == later.year + 1 && next.month == 1 && next.day == 1);
  }
  check(fail.count == 0);
  return 0;
}
