// The text formats of the system's labels and log lines, independent of the C
// locale: shortest floats, fixed decimals, grouped whole numbers, booleans.
// Any thread (pure functions).
#pragma once

#include <string>
#include <string_view>

namespace fw {

// Shortest text that reads back to the same float: "0.1", "45.5", "30", "1e+20".
// Non-finite values print as "NaN", "Infinity", "-Infinity".
std::string FormatFloat(float value);

// Fixed point with `decimals` digits after the point ("f1", "f2"). Exact ties
// (only values a double holds exactly, such as 2.25) round to even. A value that
// rounds to zero prints without a sign, here and in FormatN0.
std::string FormatFixed(double value, int decimals);

// "N0": rounded to a whole number, half to even, thousands grouped with ",".
std::string FormatN0(double value);

std::string FormatBool(bool value);  // "True" / "False"

// Upper-cases ASCII letters only; other bytes (UTF-8 included) are kept.
std::string ToUpperInvariant(std::string_view text);

}  // namespace fw
