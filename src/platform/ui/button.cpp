// Screen buttons: click bindings read and checked from the scene, and the click.
#include "platform/ui/button.h"

#include <fmt/format.h>

namespace fw {

void FieldTraits<ButtonCall>::Read(const Json& v, ButtonCall& out, const LoadContext& ctx) {
  if (!v.is_object() || v.size() != 2 || !v.contains("target") || !v.contains("method") ||
      !v["method"].is_string())
    ctx.Fail(R"(expected {"target": {"ref": "Path/To/Object:Type"}, "method": "Operation"})");
  const Json& target = v["target"];
  if (!target.is_object() || !target.contains("ref") || !target["ref"].is_string() ||
      target["ref"].get<std::string>().find(':') == std::string::npos)
    ctx.Fail(R"(a click target names its component: {"ref": "Path/To/Object:Type"})");
  Component* c = ReadComponentRef(target, ctx, "");
  const std::string method = v["method"].get<std::string>();
  const TypeInfo* type = ComponentRegistry::Global().Find(c->TypeName());
  const OperationInfo* op = type ? type->FindOperation(method) : nullptr;
  if (!op) {
    std::string known;
    if (type)
      for (const OperationInfo& o : type->operations) known += (known.empty() ? "" : ", ") + o.name;
    ctx.Fail(fmt::format("\"{}\" is not an operation of {} (it has: {})", method, c->TypeName(),
                         known.empty() ? "none" : known));
  }
  out.target = c;
  out.operation = op;
}

Json FieldTraits<ButtonCall>::Show(const ButtonCall& call) {
  Component* c = call.target.get();
  return Json{
      {"target", c ? Json(c->gameObject().path() + ":" + std::string(c->TypeName())) : Json()},
      {"method", call.operation ? Json(call.operation->name) : Json()}};
}

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Operation("Click", &Button::Click);
}

void Button::Click() {
  for (const ButtonCall& call : onClick) call.operation->call(*call.target);
}

void Button::OnPointerDown(const PointerEvent&) { pressed_ = interactable; }

void Button::OnPointerUp(const PointerEvent&) {
  bool click = pressed_ && interactable;
  pressed_ = false;
  if (click) Click();
}

}  // namespace fw
