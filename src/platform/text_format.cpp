// Text formats on {fmt}, which never consults the C locale.
#include "platform/text_format.h"

#include <fmt/format.h>

#include <cmath>

namespace fw {
namespace {

const char* NonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

std::string FormatFloat(float value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  return fmt::format("{}", value);  // {fmt}'s default is the shortest round-trip text
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  std::string text = fmt::format("{:.{}f}", value, decimals);
  // No "-0.0" for a small negative value.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string FormatN0(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  double rounded = std::nearbyint(value);  // the default rounding mode: half to even
  std::string digits = fmt::format("{:.0f}", std::fabs(rounded));
  std::string out = rounded < 0 ? "-" : "";  // -0 prints as "0"
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatBool(bool value) { return value ? "True" : "False"; }

std::string ToUpperInvariant(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace fw
