// Field declarations: each component type lists its fields and bindable
// operations once, in `static void Describe(TypeBuilder<T>&)`. That one list
// drives scene loading, validation with error messages, and `--watch`.
//
//   void Foo::Describe(fw::TypeBuilder<Foo>& t) {
//     t.Field("speed", &Foo::speed).Field("target", &Foo::target).Operation("Reload",
//     &Foo::Reload);
//   }
//
// A secret field (keys, app secrets) loads from scene data like any other text
// field, but its value never shows: watches and traces see "<secret>", and a
// load error names the field without echoing the value.
// Main thread; types register before the first engine starts.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/component.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace fw {

using Json = nlohmann::json;
class Prefab;

// What field readers may ask of the loader. Errors are thrown as DataError
// through Fail(), which fills in file, object path and field.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  [[noreturn]] virtual void Fail(const std::string& message) const = 0;
  // Object at `path` from the root of the scene or template being built.
  virtual GameObject* ResolvePath(std::string_view path) const = 0;
  // An asset path checked to stay inside the assets folder; the full file path.
  virtual std::filesystem::path AssetFile(std::string_view assetPath) const = 0;
  virtual Prefab LoadPrefab(std::string_view assetPath) const = 0;
};

template <class T, class Enable = void>
struct FieldTraits;  // specialised per field type: Read(json, T&, ctx), Show(const T&) -> Json

// The numbers a field accepts, declared beside it. Every number read from a
// file is finite unless the field allows more; a value outside is a load error
// naming the field. Ints, floats, vectors, colours and lists of them are checked
// number by number.
struct Limits {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool aboveMin = false;   // `min` itself is outside
  bool nonFinite = false;  // NaN and the infinities are inside

  static Limits AtLeast(double v) { return {.min = v}; }
  static Limits Above(double v) { return {.min = v, .aboveMin = true}; }
  static Limits Between(double lo, double hi) { return {.min = lo, .max = hi}; }
  static Limits AnyFloat() { return {.nonFinite = true}; }

  void Check(double v, const LoadContext& ctx) const;  // fails through ctx
};

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};

// Calls `fn` with every number a field value holds.
template <class T, class F>
void ForEachNumber(const T& v, F&& fn) {
  if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
    fn(static_cast<double>(v));
  } else if constexpr (std::is_same_v<T, Vec2>) {
    fn(v.x), fn(v.y);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    fn(v.x), fn(v.y), fn(v.z);
  } else if constexpr (std::is_same_v<T, Color>) {
    fn(v.r), fn(v.g), fn(v.b), fn(v.a);
  } else if constexpr (IsVector<T>::value) {
    for (const auto& e : v) ForEachNumber(e, fn);
  }
}

// Reads a declared field's value and checks it against its limits.
template <class F>
void ReadLimited(const Json& v, F& out, const Limits& limits, const LoadContext& ctx) {
  FieldTraits<F>::Read(v, out, ctx);
  ForEachNumber(out, [&](double x) { limits.Check(x, ctx); });
}

// Enum fields read as their integer value, which must name a member: every enum
// read from files says which, with `static constexpr int first, last` (a run of
// members) or `static constexpr int mask` (bit flags, any combination).
template <class E>
struct EnumMembers;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, const LoadContext&)> read;
  std::function<Json(const Component&)> show;
  bool secret = false;
};

// What a secret field shows in place of its value.
inline constexpr std::string_view kSecretShown = "<secret>";
void ReadSecretText(const Json& v, std::string& out, const LoadContext& ctx);

// The one constant argument a bound operation may take; monostate: none.
using OperationArgument = std::variant<std::monostate, int32_t, float, std::string, bool>;

struct OperationInfo {
  std::string name;
  size_t parameter;  // the OperationArgument index of the parameter's type (0: none)
  std::function<void(Component&, const OperationArgument&)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* FindField(std::string_view n) const;
  const OperationInfo* FindOperation(std::string_view n) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& Field(std::string_view name, F T::*member, Limits limits = {}) {
    info_.fields.push_back({std::string(name),
                            [member, limits](Component& c, const Json& v, const LoadContext& ctx) {
                              ReadLimited(v, static_cast<T&>(c).*member, limits, ctx);
                            },
                            [member](const Component& c) {
                              return FieldTraits<F>::Show(static_cast<const T&>(c).*member);
                            }});
    return *this;
  }
  TypeBuilder& SecretField(std::string_view name, std::string T::*member) {
    info_.fields.push_back({std::string(name),
                            [member](Component& c, const Json& v, const LoadContext& ctx) {
                              ReadSecretText(v, static_cast<T&>(c).*member, ctx);
                            },
                            [](const Component&) { return Json(kSecretShown); }, true});
    return *this;
  }
  TypeBuilder& Operation(std::string_view name, void (T::*fn)()) {
    info_.operations.push_back({std::string(name), 0, [fn](Component& c, const OperationArgument&) {
                                  (static_cast<T&>(c).*fn)();
                                }});
    return *this;
  }
  // An operation of one int32_t, float, std::string or bool parameter.
  template <class A>
  TypeBuilder& Operation(std::string_view name, void (T::*fn)(A)) {
    using Value = std::remove_cvref_t<A>;
    info_.operations.push_back({std::string(name), OperationArgument(Value{}).index(),
                                [fn](Component& c, const OperationArgument& a) {
                                  (static_cast<T&>(c).*fn)(std::get<Value>(a));
                                }});
    return *this;
  }
  // Declares the fields and operations of a base component class too.
  template <class Base>
  TypeBuilder& Inherit() {
    TypeBuilder<Base> base(info_);
    Base::Describe(base);
    return *this;
  }

 private:
  TypeInfo& info_;
};

// All component types, by name. Filled at start-up by the Register* functions;
// read-only afterwards.
class ComponentRegistry {
 public:
  static ComponentRegistry& Global();

  template <class T>
  void Add() {
    if (types_.count(std::string(T::kTypeName))) return;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(T::kTypeName);
    info->create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(*info);
    T::Describe(b);
    types_.emplace(info->name, std::move(info));
  }
  const TypeInfo* Find(std::string_view name) const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

// Registers the engine's own components (physics, camera, screen text, ...).
void RegisterPlatformComponents(ComponentRegistry& r);

// ---- Field traits for the built-in kinds ----

template <>
struct FieldTraits<bool> {
  static void Read(const Json& v, bool& out, const LoadContext& ctx);
  static Json Show(bool v) { return v; }
};
template <>
struct FieldTraits<int> {
  static void Read(const Json& v, int& out, const LoadContext& ctx);
  static Json Show(int v) { return v; }
};
template <>
struct FieldTraits<std::int64_t> {
  static void Read(const Json& v, std::int64_t& out, const LoadContext& ctx);
  static Json Show(std::int64_t v) { return v; }
};
template <>
struct FieldTraits<float> {
  static void Read(const Json& v, float& out, const LoadContext& ctx);
  static Json Show(float v);
};
template <>
struct FieldTraits<std::string> {
  static void Read(const Json& v, std::string& out, const LoadContext& ctx);
  static Json Show(const std::string& v) { return v; }
};
template <>
struct FieldTraits<Vec3> {
  static void Read(const Json& v, Vec3& out, const LoadContext& ctx);
  static Json Show(Vec3 v);
};
template <>
struct FieldTraits<Vec2> {
  static void Read(const Json& v, Vec2& out, const LoadContext& ctx);
  static Json Show(Vec2 v);
};
template <>
struct FieldTraits<Color> {
  static void Read(const Json& v, Color& out, const LoadContext& ctx);
  static Json Show(Color v);
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& v, E& out, const LoadContext& ctx) {
    int i = 0;
    FieldTraits<int>::Read(v, i, ctx);
    using M = EnumMembers<E>;
    if constexpr (requires { M::mask; }) {
      if (i < 0 || (i & ~M::mask) != 0)
        ctx.Fail(fmt::format("{} is not a combination of the flags {}", i, M::mask));
    } else {
      if (i < M::first || i > M::last)
        ctx.Fail(fmt::format("{} is not one of the values {} to {}", i, M::first, M::last));
    }
    out = static_cast<E>(i);
  }
  static Json Show(E v) { return static_cast<int>(v); }
};

// References: {"ref": "Path/To/Object"} or {"ref": "Path/To/Object:Type"}; null is empty.
GameObject* ReadObjectRef(const Json& v, const LoadContext& ctx, std::string* typeName);
Component* ReadComponentRef(const Json& v, const LoadContext& ctx, std::string_view wantedType);
Json ShowObject(const GameObject* o);
// Assets: {"asset": "audio/click.wav"} gives the asset path; null gives "".
std::string ReadAssetRef(const Json& v, const LoadContext& ctx);

template <>
struct FieldTraits<Handle<GameObject>> {
  static void Read(const Json& v, Handle<GameObject>& out, const LoadContext& ctx) {
    out = ReadObjectRef(v, ctx, nullptr);
  }
  static Json Show(const Handle<GameObject>& h) { return ShowObject(h.get()); }
};
template <>
struct FieldTraits<Handle<Transform>> {
  static void Read(const Json& v, Handle<Transform>& out, const LoadContext& ctx) {
    GameObject* o = ReadObjectRef(v, ctx, nullptr);
    out = o ? &o->transform() : nullptr;
  }
  static Json Show(const Handle<Transform>& h) {
    return ShowObject(h ? &h->gameObject() : nullptr);
  }
};
template <class C>
struct FieldTraits<Handle<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static void Read(const Json& v, Handle<C>& out, const LoadContext& ctx) {
    Component* c = ReadComponentRef(v, ctx, C::kTypeName);
    C* typed = dynamic_cast<C*>(c);
    if (c && !typed) ctx.Fail("referenced component is not a " + std::string(C::kTypeName));
    out = typed;
  }
  static Json Show(const Handle<C>& h) { return ShowObject(h ? &h->gameObject() : nullptr); }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static void Read(const Json& v, std::vector<E>& out, const LoadContext& ctx) {
    if (!v.is_array()) ctx.Fail("expected an array");
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) FieldTraits<E>::Read(v[i], out[i], ctx);
  }
  static Json Show(const std::vector<E>& xs) {
    Json a = Json::array();
    for (const auto& x : xs) a.push_back(FieldTraits<E>::Show(x));
    return a;
  }
};

// Plain structs with their own `static void Describe(StructBuilder<S>&)` read as
// JSON objects, field by field.
template <class S>
class StructBuilder {
 public:
  template <class F>
  StructBuilder& Field(std::string_view name, F S::*member, Limits limits = {}) {
    fields_.push_back({std::string(name),
                       [member, limits](S& s, const Json& v, const LoadContext& ctx) {
                         ReadLimited(v, s.*member, limits, ctx);
                       },
                       [member](const S& s) { return FieldTraits<F>::Show(s.*member); }});
    return *this;
  }
  struct Entry {
    std::string name;
    std::function<void(S&, const Json&, const LoadContext&)> read;
    std::function<Json(const S&)> show;
  };
  std::vector<Entry> fields_;
};

template <class S>
concept DescribedStruct = requires(StructBuilder<S>& b) {
  S::Describe(b);
}
&&!std::is_base_of_v<Component, S>;

template <DescribedStruct S>
struct FieldTraits<S> {
  static const StructBuilder<S>& Fields() {
    static const StructBuilder<S> b = [] {
      StructBuilder<S> x;
      S::Describe(x);
      return x;
    }();
    return b;
  }
  static void Read(const Json& v, S& out, const LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
      bool found = false;
      for (auto& f : Fields().fields_) {
        if (f.name == it.key()) {
          f.read(out, it.value(), ctx);
          found = true;
          break;
        }
      }
      if (!found) ctx.Fail("unknown field \"" + it.key() + "\"");
    }
  }
  static Json Show(const S& s) {
    Json o = Json::object();
    for (auto& f : Fields().fields_) o[f.name] = f.show(s);
    return o;
  }
};

}  // namespace fw
