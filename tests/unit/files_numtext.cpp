// Number text, text to number and casing.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "files_recorder.h"
#include "platform/files/numtext.h"
#include "platform/files/textfile.h"
#include "platform/strings/strings.h"

namespace gorv::files {
namespace {

TEST(NumberText, Float) {
  struct {
    float v;
    const char* want;
  } cases[] = {
      {1234567.f, " 1234567"},
      {12345678.f, " 1.234568E+07"},
      {0.5f, " .5"},
      {1e-8f, " 1E-08"},
      {1e-9f, " 1E-09"},
      {-0.25f, "-.25"},
      {0.f, " 0"},
      {-0.f, " 0"},
      {0.1f, " .1"},   // its exact value is 0.100000001490116...
      {1.1f, " 1.1"},
      {100.f, " 100"},
      {1e6f, " 1000000"},
      {1e7f, " 1E+07"},
      {99999999.f, " 1E+08"},        // rounds up into the next decade
      {1.9999999f, " 2"},            // 1.99999988...: the carry runs through every digit
      {0.99999994f, " .9999999"},
      {16777215.f, " 1.677722E+07"},
      {12345665.f, " 1.234566E+07"}, // an exact tie goes to the even digit
      {123456.789f, " 123456.8"},
      {1e-7f, " .0000001"},          // E - N = -8: still plain
      {0.0000123f, " .0000123"},
      {1.5e-7f, " 1.5E-07"},         // E - N = -9
      {0.00000123f, " 1.23E-06"},
      {-1234567.f, "-1234567"},
      {FLT_MAX, " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {std::numeric_limits<float>::infinity(), " inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), " nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.v), c.want) << c.want;
}

TEST(NumberText, Double) {
  struct {
    double v;
    const char* want;
  } cases[] = {
      {1.0 / 3, " .3333333333333333"},
      {2.0 / 3, " .6666666666666666"},
      {0.1, " .1"},
      {12345678, " 12345678"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1e100, " 1D+100"},
      {-2.5, "-2.5"},
      {123456789012345678.0, " 1.234567890123457D+17"},
      {DBL_MAX, " 1.797693134862316D+308"},
      {0.0, " 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.v), c.want) << c.want;
}

TEST(NumberText, Integers) {
  EXPECT_EQ(numberText(int32_t(0)), " 0");
  EXPECT_EQ(numberText(int32_t(42)), " 42");
  EXPECT_EQ(numberText(int32_t(-5)), "-5");
  EXPECT_EQ(numberText(int32_t(INT32_MIN)), "-2147483648");
  EXPECT_EQ(numberText(int16_t(-32768)), "-32768");
  EXPECT_EQ(numberText(int16_t(32767)), " 32767");
  EXPECT_EQ(ltrim(numberText(int16_t(7))), "7");
  EXPECT_EQ(ltrim("   a b "), "a b ");
}

TEST(ToNumber, Forms) {
  struct {
    const char* text;
    double want;
  } cases[] = {
      {"12", 12},         {" 1 2 ", 12},     {"\t-3.5", -3.5},   {"- 5", -5},
      {"1.5E2", 150},     {"1.5d2", 150},    {"2.5e-1", .25},    {"1e", 1},
      {".5", .5},         {"+7", 7},         {"&HFF", 255},      {"&o17", 15},
      {"&B11", 3},        {"& H 1 0", 16},   {"abc", 0},         {"", 0},
      {"12abc", 12},      {"1,5", 1},        {"-", 0},           {"1e-400", 0},
      {"1E400", DBL_MAX}, {"-1E400", -DBL_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(strings::toNumber(c.text), c.want) << c.text;
}

// The number text of any float reads back as a float with the same number text.
TEST(ToNumber, FloatTextIsStable) {
  const float samples[] = {0.1f, 1.0f / 3, 16777215.f, 3.4e38f, 1e-38f, 1e-45f, 9.999999e9f, 8.589973e9f, 1.0000001f};
  test::CodeRecorder rec;
  Reader r(rec.failures);
  for (float f : samples) {
    const std::string t = numberText(f);
    r.openBytes(t);
    float back = 0;
    ASSERT_TRUE(r.read(back)) << t;
    EXPECT_EQ(numberText(back), t);
    EXPECT_EQ(numberText(float(strings::toNumber(t))), t);
  }
  EXPECT_TRUE(rec.codes.empty());
}

// Halves go to the even neighbour, on both sides of 0; what is not a tie goes to the nearer one,
// also just below a half (whose sum with 0.5 is rounded to 1); values with no fraction left, the
// infinities and NaN come back as they are.
TEST(RoundHalfEven, NearestAndTiesToEven) {
  const double belowHalf = std::nextafter(0.5, 0.0);  // 0.49999999999999994
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v, want;
  } cases[] = {
      {0.5, 0},        {1.5, 2},          {2.5, 2},          {3.5, 4},        {-0.5, 0},
      {-1.5, -2},      {-2.5, -2},        {2.4999, 2},       {2.5001, 3},     {-2.5001, -3},
      {belowHalf, 0},  {-belowHalf, 0},   {1e300, 1e300},    {4503599627370497.0, 4503599627370497.0},
      {-1e-300, 0},    {inf, inf},        {-inf, -inf},      {32767.5, 32768}, {-32768.5, -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(strings::roundHalfEven(c.v), c.want) << c.v;
  EXPECT_TRUE(std::isnan(strings::roundHalfEven(std::nan(""))));
}

TEST(Casing, AsciiLettersOnly) {
  EXPECT_EQ(strings::upper("abcXYZ 123 \xe4\xc3\xa9{}`@["), "ABCXYZ 123 \xe4\xc3\xa9{}`@[");
  EXPECT_EQ(strings::lower("ABCxyz 123 \xc4\xc3\x89{}`@["), "abcxyz 123 \xc4\xc3\x89{}`@[");
  EXPECT_EQ(strings::upper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

}  // namespace
}  // namespace gorv::files
