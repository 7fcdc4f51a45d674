// Screen buttons: click bindings read and checked from the scene, and the click.
#include "platform/ui/button.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace fw {

namespace {

// Reads click bindings from scene JSON, checks them while loading, and runs them on a click. Each
// binding is resolved to a component and one of its registered operations, and its argument is
// converted to the exact kind that operation takes, so Click can call it with no further checks of
// name or kind. Show turns a binding back into JSON. This table is indexed by an operation's
// parameter number, so its order must match the cases in ReadArgument.
constexpr const char* kKindNames[] = {"no argument", "an int", "a float", "a string", "a bool"};

// The kind a JSON value would be as an argument: 2 is an int, 2.0 a float.
const char* JsonKind(const Json& v) {
  if (v.is_number_integer()) return kKindNames[1];
  if (v.is_number_float()) return kKindNames[2];
  if (v.is_string()) return kKindNames[3];
  if (v.is_boolean()) return kKindNames[4];
  return "not an argument";
}

// Reads `v` as the operation's parameter; any other kind is a load error.
OperationArgument ReadArgument(const Json& v, const OperationInfo& op, const LoadContext& ctx) {
  // The code after each failed check relies on Fail not returning.
  auto mismatch = [&] {
    ctx.Fail(fmt::format("\"{}\" takes {}, not {} ({})", op.name, kKindNames[op.parameter],
                         v.dump(), JsonKind(v)));
  };
  if (op.parameter == 0) ctx.Fail(fmt::format("\"{}\" takes no argument", op.name));
  switch (op.parameter) {
    case 1: {
      if (!v.is_number_integer()) mismatch();
      // Unsigned values are compared as unsigned, because a huge one would wrap when read as
      // int64_t: 18446744073709551615 would become -1 and pass. 3000000000 fails here, as it is
      // above 2147483647.
      bool fits = v.is_number_unsigned()
                      ? v.get<uint64_t>() <= INT32_MAX
                      : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
      if (!fits) ctx.Fail(v.dump() + " is out of range for an int");
      return static_cast<int32_t>(v.get<int64_t>());
    }
    case 2: {
      if (!v.is_number_float()) mismatch();
      double d = v.get<double>();
      // Written as a negated comparison so that NaN fails too; 1e39 fails because it is above the
      // largest float, about 3.4e38.
      if (!(std::abs(d) <= std::numeric_limits<float>::max()))
        ctx.Fail(v.dump() + " is out of range for a float");
      return static_cast<float>(d);
    }
    case 3:
      if (!v.is_string()) mismatch();
      return v.get<std::string>();
  }
  if (!v.is_boolean()) mismatch();
  return v.get<bool>();
}

}  // namespace

void FieldTraits<ButtonCall>::Read(const Json& v, ButtonCall& out, const LoadContext& ctx) {
  // The exact member count rejects unknown keys, so a misspelt "argument" is an error rather than
  // being ignored.
  bool shaped = v.is_object() && v.contains("target") && v.contains("method") &&
                v["method"].is_string() && v.size() == (v.contains("argument") ? 3u : 2u);
  if (!shaped)
    ctx.Fail(R"(expected {"target": {"ref": "Path/To/Object:Type"}, "method": "Operation"}, )"
             R"(and "argument": VALUE for an operation that takes one)");
  const Json& target = v["target"];
  if (!target.is_object() || !target.contains("ref") || !target["ref"].is_string() ||
      target["ref"].get<std::string>().find(':') == std::string::npos)
    ctx.Fail(R"(a click target names its component: {"ref": "Path/To/Object:Type"})");
  Component* c = ReadComponentRef(target, ctx, "");
  const std::string method = v["method"].get<std::string>();
  const TypeInfo* type = ComponentRegistry::Global().Find(c->TypeName());
  const OperationInfo* op = type ? type->FindOperation(method) : nullptr;
  if (!op) {
    // Lists the operations the type does have, so the error shows the valid names.
    std::string known;
    if (type)
      for (const OperationInfo& o : type->operations) known += (known.empty() ? "" : ", ") + o.name;
    ctx.Fail(fmt::format("\"{}\" is not an operation of {} (it has: {})", method, c->TypeName(),
                         known.empty() ? "none" : known));
  }
  if (v.contains("argument")) {
    out.argument = ReadArgument(v["argument"], *op, ctx);
  } else if (op->parameter != 0) {
    ctx.Fail(
        fmt::format("\"{}\" takes {}: give it as \"argument\"", method, kKindNames[op->parameter]));
  }
  out.target = c;
  out.operation = op;
}

Json FieldTraits<ButtonCall>::Show(const ButtonCall& call) {
  Component* c = call.target.get();
  // A target that is gone or an operation that is not set shows as null.
  Json shown{
      {"target", c ? Json(c->gameObject().path() + ":" + std::string(c->TypeName())) : Json()},
      {"method", call.operation ? Json(call.operation->name) : Json()}};
  std::visit(
      [&](const auto& a) {
        // Floats go through their own field traits, and a binding without an argument gets no
        // "argument" member.
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, float>)
          shown["argument"] = FieldTraits<float>::Show(a);
        else if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
          shown["argument"] = a;
      },
      call.argument);
  return shown;
}

void FieldTraits<std::vector<ButtonCall>>::Read(const Json& v, std::vector<ButtonCall>& out,
                                                const LoadContext& ctx) {
  if (!v.is_array()) ctx.Fail("expected an array of click bindings");
  // Starts from fresh bindings, so no target or argument from an earlier value of the list
  // remains.
  out.assign(v.size(), ButtonCall{});
  for (size_t i = 0; i < v.size(); ++i) {
    try {
      FieldTraits<ButtonCall>::Read(v[i], out[i], ctx);
    } catch (const DataError& e) {
      // Rethrown with the index added to the field name and the rest of the error kept.
      throw DataError(e.file(), e.objectPath(), fmt::format("{}[{}]", e.field(), i), e.message());
    }
  }
}

Json FieldTraits<std::vector<ButtonCall>>::Show(const std::vector<ButtonCall>& calls) {
  Json shown = Json::array();
  for (const ButtonCall& call : calls) shown.push_back(FieldTraits<ButtonCall>::Show(call));
  return shown;
}

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Operation("Click", &Button::Click);
}

void Button::Click() {
  // Does not look at interactable: a direct call runs the bindings even on a button that ignores
  // pointers.
  for (const ButtonCall& call : onClick) call.operation->call(*call.target, call.argument);
}

// A press that begins while the button is not interactable is not remembered, so enabling the
// button before the release does not make it a click.
void Button::OnPointerDown(const PointerEvent&) { pressed_ = interactable; }

void Button::OnPointerUp(const PointerEvent&) {
  bool click = pressed_ && interactable;
  // Cleared before the operations run, so the press is already over if one of them throws or
  // changes this button.
  pressed_ = false;
  if (click) Click();
}

}  // namespace fw
