// The field declaration machinery: type lookup and the readers and shows of the
// built-in field kinds.
#include "platform/fields.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace fw {

// Linear search in declaration order, so with two fields of one name the first wins. The pointer
// goes into `fields` and lasts only while that vector is left unchanged.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
  for (const OperationInfo& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

// Built on the first call, so code that registers types during start-up cannot reach it before it
// exists.
ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

// The map compares with std::less<>, so a string_view is looked up without building a string. Each
// TypeInfo sits behind its own unique_ptr, so a returned pointer stays good when more types are
// added.
const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

void Limits::Check(double v, const LoadContext& ctx) const {
  // Settled before the range: a field that allows non-finite values takes infinity even if it also
  // has a finite `max`.
  if (!std::isfinite(v)) {
    if (!nonFinite) ctx.Fail(fmt::format("{} is not a finite number", v));
    return;
  }
  // With Above(0), 0 itself counts as below; with AtLeast(0) it passes. `max` is inside in both
  // cases.
  bool below = aboveMin ? v <= min : v < min;
  if (!below && v <= max) return;
  // An unbounded end is left out of the message: Above(0) gives "above 0", Between(0, 1) gives "0
  // to 1".
  std::string expected = std::isinf(max)
                             ? fmt::format("{} {}", aboveMin ? "above" : "at least", min)
                         : std::isinf(min) ? fmt::format("at most {}", max)
                                           : fmt::format("{} to {}", min, max);
  ctx.Fail(fmt::format("{} is out of range: expected {}", v, expected));
}

void FieldTraits<bool>::Read(const Json& v, bool& out, const LoadContext& ctx) {
  if (!v.is_boolean()) ctx.Fail("expected true or false");
  out = v.get<bool>();
}

void FieldTraits<int>::Read(const Json& v, int& out, const LoadContext& ctx) {
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  // Below, the unsigned kind is tested first because the library counts an unsigned number as an
  // integer too, and one beyond int64_t would come out wrong through that branch. A double holds
  // every int exactly, so rounding only touches values far out of range.
  if (!v.is_number()) ctx.Fail("expected an integer");
  // Integers written with a fraction part ("3.0", "1e3") are still integers.
  double d = v.is_number_unsigned()  ? static_cast<double>(v.get<uint64_t>())
             : v.is_number_integer() ? static_cast<double>(v.get<int64_t>())
                                     : v.get<double>();
  if (d != std::floor(d)) ctx.Fail("expected an integer, not " + v.dump());
  // Must come before the cast, since converting a double that does not fit an int is undefined.
  // 1e3 becomes 1000; 3000000000 stops here.
  if (d < kMin || d > kMax) ctx.Fail(v.dump() + " is out of range for an integer");
  out = static_cast<int>(d);
}

void FieldTraits<std::int64_t>::Read(const Json& v, std::int64_t& out, const LoadContext& ctx) {
  // Only JSON integers: a double cannot hold every 64-bit value exactly.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
    return;
  }
  // The parser stores non-negative integers as unsigned, so 5 arrives here and -5 in the branch
  // above. The bound keeps the cast from wrapping: 9223372036854775807 passes, one more is refused
  // below.
  if (v.is_number_unsigned() &&
      v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int64_t>::max())) {
    out = static_cast<std::int64_t>(v.get<std::uint64_t>());
    return;
  }
  if (v.is_number_unsigned()) ctx.Fail(v.dump() + " is out of range for a 64-bit integer");
  ctx.Fail("expected a 64-bit integer, written without a fraction or exponent");
}

void FieldTraits<float>::Read(const Json& v, float& out, const LoadContext& ctx) {
  // JSON has no literals for these three values, so they are spelled as text, the same text Show
  // gives. Reading one does not yet permit it: ReadLimited then runs Limits::Check, which refuses
  // it unless the field sets nonFinite.
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "NaN")
      out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity")
      out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity")
      out = -std::numeric_limits<float>::infinity();
    else
      ctx.Fail("expected a number, not \"" + s + "\"");
    return;
  }
  if (!v.is_number()) ctx.Fail("expected a number");
  double d = v.get<double>();
  // Checked while still a double: 1e39 is finite here but has no finite float.
  if (std::abs(d) > std::numeric_limits<float>::max())
    ctx.Fail(v.dump() + " is out of range for a float");
  out = static_cast<float>(d);
}

Json FieldTraits<float>::Show(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Through the shortest text, so 0.1f shows as 0.1 rather than 0.10000000149011612.
  return std::stod(fmt::format("{}", v));
}

void FieldTraits<std::string>::Read(const Json& v, std::string& out, const LoadContext& ctx) {
  if (!v.is_string()) ctx.Fail("expected a string");
  out = v.get<std::string>();
}

// Its own reader, not the text field's, so that no message ever quotes the value.
void ReadSecretText(const Json& v, std::string& out, const LoadContext& ctx) {
  if (!v.is_string()) ctx.Fail("expected a string (a secret field: its value is not shown)");
  out = v.get<std::string>();
}

namespace {

// Reads an array of exactly `n` floats into `out`.
void ReadFloats(const Json& v, float* out, size_t n, const LoadContext& ctx) {
  // The length check keeps v[i] in bounds; `out` must have room for n floats. Callers pass a local
  // array and copy it afterwards, so a bad element leaves the field itself untouched.
  if (!v.is_array() || v.size() != n) ctx.Fail(fmt::format("expected an array of {} numbers", n));
  for (size_t i = 0; i < n; ++i) FieldTraits<float>::Read(v[i], out[i], ctx);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#ff8000" gives red 15 * 16 + 15 = 255, so 1; green 8 * 16 + 0 = 128, about 0.502; blue 0. With
// no fourth pair, alpha keeps its starting 1.
void ReadHexColor(const std::string& s, Color& out, const LoadContext& ctx) {
  if (s.size() != 7 && s.size() != 9) ctx.Fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
  float channels[4] = {1, 1, 1, 1};
  // Skips the '#' and takes two characters a turn. The length is 7 or 9 by now, so s[i + 1] stays
  // in bounds and k never passes 3.
  for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) ctx.Fail("bad hex digit in colour \"" + s + "\"");
    channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

void FieldTraits<Vec3>::Read(const Json& v, Vec3& out, const LoadContext& ctx) {
  float f[3];
  ReadFloats(v, f, 3, ctx);
  out = {f[0], f[1], f[2]};
}

Json FieldTraits<Vec3>::Show(Vec3 v) {
  using F = FieldTraits<float>;
  return Json::array({F::Show(v.x), F::Show(v.y), F::Show(v.z)});
}

void FieldTraits<Vec2>::Read(const Json& v, Vec2& out, const LoadContext& ctx) {
  float f[2];
  ReadFloats(v, f, 2, ctx);
  out = {f[0], f[1]};
}

Json FieldTraits<Vec2>::Show(Vec2 v) {
  using F = FieldTraits<float>;
  return Json::array({F::Show(v.x), F::Show(v.y)});
}

void FieldTraits<Color>::Read(const Json& v, Color& out, const LoadContext& ctx) {
  if (v.is_string() && v.get_ref<const std::string&>().starts_with('#')) {
    ReadHexColor(v.get<std::string>(), out, ctx);
    return;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    ctx.Fail("expected [r, g, b], [r, g, b, a], \"#rrggbb\" or \"#rrggbbaa\"");
  // ReadFloats overwrites only as many entries as the array has, so [r, g, b] keeps alpha 1.
  float f[4] = {0, 0, 0, 1};
  ReadFloats(v, f, v.size(), ctx);
  out = {f[0], f[1], f[2], f[3]};
}

Json FieldTraits<Color>::Show(Color v) {
  using F = FieldTraits<float>;
  return Json::array({F::Show(v.r), F::Show(v.g), F::Show(v.b), F::Show(v.a)});
}

// ---- References ----

GameObject* ReadObjectRef(const Json& v, const LoadContext& ctx, std::string* typeName) {
  if (v.is_null()) return nullptr;
  // The size test refuses stray keys beside "ref". `contains` must come before the indexing,
  // because a missing key on a const JSON object is undefined behaviour.
  if (!v.is_object() || v.size() != 1 || !v.contains("ref") || !v["ref"].is_string())
    ctx.Fail("expected {\"ref\": \"Path/To/Object\"} or null");
  const std::string& ref = v["ref"].get_ref<const std::string&>();
  // "Root/Door:Light" splits at its last colon into path "Root/Door" and type "Light". Without a
  // colon, substr takes the whole text and `typeName` is not written.
  size_t colon = ref.rfind(':');
  std::string path = ref.substr(0, colon);
  if (colon != std::string::npos) {
    if (!typeName) ctx.Fail("\"" + ref + "\": a reference to an object names no component");
    *typeName = ref.substr(colon + 1);
  }
  GameObject* o = ctx.ResolvePath(path);
  if (!o) ctx.Fail("no object at \"" + path + "\"");
  return o;
}

Component* ReadComponentRef(const Json& v, const LoadContext& ctx, std::string_view wantedType) {
  std::string type;
  GameObject* o = ReadObjectRef(v, ctx, &type);
  if (!o) return nullptr;
  // GetComponentByType compares exact type names, so a component of a derived type must be named
  // after the colon. The Handle reader then checks by dynamic_cast that it fits the field.
  if (type.empty()) type = std::string(wantedType);
  Component* c = o->GetComponentByType(type);
  if (!c) ctx.Fail("no " + type + " on \"" + v["ref"].get<std::string>() + "\"");
  return c;
}

Json ShowObject(const GameObject* o) { return o ? Json(o->path()) : Json(); }

std::string ReadAssetRef(const Json& v, const LoadContext& ctx) {
  if (v.is_null()) return "";
  if (!v.is_object() || v.size() != 1 || !v.contains("asset") || !v["asset"].is_string())
    ctx.Fail("expected {\"asset\": \"path/in/assets\"} or null");
  std::string path = v["asset"].get<std::string>();
  ctx.AssetFile(path);  // fails for paths that leave the assets folder
  return path;
}

}  // namespace fw
