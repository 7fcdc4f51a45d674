// A screen button: a click (a pointer down and then up on this control) calls
// the operations bound to it in the scene, in order, while it is interactable.
// Bindings name a component and one of its declared operations:
// {"target": {"ref": "Path/To/Object:Type"}, "method": "Reload"}, with
// "argument": VALUE when the operation takes one (an int, float, string or
// bool, checked against the operation's parameter when the scene loads). Main thread.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"

namespace fw {

struct ButtonCall {
  Handle<Component> target;
  const OperationInfo* operation = nullptr;  // lives in the component registry
  OperationArgument argument;
};

template <>
struct FieldTraits<ButtonCall> {
  static void Read(const Json& v, ButtonCall& out, const LoadContext& ctx);
  static Json Show(const ButtonCall& call);
};
// A list of bindings: an error names the binding's index, "Button.onClick[1]".
template <>
struct FieldTraits<std::vector<ButtonCall>> {
  static void Read(const Json& v, std::vector<ButtonCall>& out, const LoadContext& ctx);
  static Json Show(const std::vector<ButtonCall>& calls);
};

class Button : public Component {
  FW_COMPONENT(Button)
 public:
  // Scene fields: interactable, onClick.
  static void Describe(TypeBuilder<Button>& t);

  bool interactable = true;
  std::vector<ButtonCall> onClick;

  // Calls every binding, as a click does (a binding whose object is gone is a scene error).
  void Click();

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;  // went down on this button while it was interactable
};

}  // namespace fw
