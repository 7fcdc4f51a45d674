// The system's text formats, case by case.
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks the number, bool and upper-case formatters by exact text, so a changed digit, separator
// or sign fails. Two tables of value and expected text drive the number formatters in loops, and
// the last test calls its helpers directly. The tests share nothing but these two constants, used
// for the special values.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TextFormatTest, FloatIsTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  // The text need not be the float's own decimal value: 123456789.0f is stored as 123456792, but
  // 123456790 already reads back as that float.
  for (Case c : {
           Case{0.1f, "0.1"},
           Case{45.5f, "45.5"},
           Case{30.0f, "30"},
           Case{-2.0f, "-2"},
           Case{1.0f / 3, "0.33333334"},  // nine digits where the float needs them
           Case{123456789.0f, "123456790"},
           Case{1e20f, "1e+20"},
           Case{1e-5f, "1e-05"},
           Case{-0.0f, "-0"},
           Case{kNaN, "NaN"},
           Case{kInf, "Infinity"},
           Case{-kInf, "-Infinity"},
       }) {
    EXPECT_EQ(fw::FormatFloat(c.value), c.text);
  }
}

TEST(TextFormatTest, FixedAndGroupedNumbers) {
  struct Case {
    double value;
    int decimals;  // -1: N0
    const char* text;
  };
  for (Case c : {
           Case{12.345, 1, "12.3"},
           Case{30.0, 1, "30.0"},
           Case{59.996, 2, "60.00"},
           Case{0.05, 1, "0.1"},   // 0.05 is a little above a half in binary
           Case{2.25, 1, "2.2"},   // exact tie: to even
           Case{-0.04, 1, "0.0"},  // no negative zero
           Case{-kInf, 2, "-Infinity"},
           Case{0.0, -1, "0"},
           Case{30.000001, -1, "30"},
           Case{0.5, -1, "0"},  // half to even
           Case{1.5, -1, "2"},
           Case{2.5, -1, "2"},
           Case{-0.4, -1, "0"},
           Case{999.5, -1, "1,000"},
           Case{1234567.0, -1, "1,234,567"},
           Case{-1234.0, -1, "-1,234"},
           Case{123456.0, -1, "123,456"},
           Case{1e20, -1, "100,000,000,000,000,000,000"},
           Case{kNaN, -1, "NaN"},
       }) {
    // A negative count only picks FormatN0 and is never passed on, so 1234567 with -1 gets its
    // separators, while 59.996 with 2 carries into the whole part and gives 60.00.
    std::string got = c.decimals < 0 ? fw::FormatN0(c.value) : fw::FormatFixed(c.value, c.decimals);
    EXPECT_EQ(got, c.text) << c.value;
  }
}

TEST(TextFormatTest, BooleansAndUpperCase) {
  EXPECT_EQ(fw::FormatBool(true), "True");
  EXPECT_EQ(fw::FormatBool(false), "False");
  EXPECT_EQ(fw::ToUpperInvariant("Bob_the-2nd"), "BOB_THE-2ND");
  EXPECT_EQ(fw::ToUpperInvariant("i\xc3\xa9"), "I\xc3\xa9");  // UTF-8 bytes kept as they are
}

}  // namespace
