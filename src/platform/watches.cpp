/*
 * Turns each watch request into a parsed record once, then polls the records and writes a trace
 * line when the resulting JSON differs from the one last written. Add settles the component type
 * and field up front, so Check only has to find the object and read the value. Objects are looked
 * up by path again on every check, so a watch can be added before its object exists and can
 * outlive it.
 */
#include "platform/watches.h"

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/trace.h"

namespace fw {

void Watches::Add(const std::string& request) {
  // The last colon splits the request and the dot is sought after it, so an object path may
  // contain both: "A.b:C:Text.color" gives path "A.b:C", component "Text" and field "color".
  auto colon = request.rfind(':');
  auto dot = request.find('.', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || dot == std::string::npos || colon == 0)
    throw DataError("--watch", request, "", "expected OBJECT/PATH:Component.field");
  Watch w;
  w.request = request;
  w.objectPath = request.substr(0, colon);
  w.component = request.substr(colon + 1, dot - colon - 1);
  std::string field = request.substr(dot + 1);
  if (w.component == "Transform") {
    using M = TransformMember;
    w.transform = field == "position"      ? M::Position
                  : field == "rotation"    ? M::Rotation
                  : field == "eulerAngles" ? M::EulerAngles
                                           : M::None;
    if (w.transform == M::None)
      throw DataError("--watch", w.objectPath, field,
                      "a Transform watch reads position, rotation or eulerAngles");
    watches_.push_back(std::move(w));
    return;
  }
  const TypeInfo* type = ComponentRegistry::Global().Find(w.component);
  if (!type) throw DataError("--watch", w.objectPath, w.component, "unknown component type");
  w.field = type->FindField(field);
  if (!w.field) throw DataError("--watch", w.objectPath, field, "unknown field of " + w.component);
  watches_.push_back(std::move(w));
}

void Watches::Check(Engine& e) {
  for (Watch& w : watches_) {
    GameObject* o = e.Find(w.objectPath);
    bool active = o != nullptr;
    // An object that only this second lookup finds is reported as inactive, with its value still
    // read.
    if (!o) o = e.FindAny(w.objectPath);
    Json value;  // null while the object or component is missing
    bool found = false;
    if (o && w.transform != TransformMember::None) {
      const Transform& t = o->transform();
      if (w.transform == TransformMember::Rotation) {
        Quat q = t.rotation();
        value = Json::array({q.x, q.y, q.z, q.w});
      } else {
        Vec3 v = w.transform == TransformMember::Position ? t.position() : t.eulerAngles();
        value = Json::array({v.x, v.y, v.z});
      }
      found = true;
    } else if (Component* c = o ? o->GetComponentByType(w.component) : nullptr) {
      value = w.field->show(*c);
      found = true;
    }
    nlohmann::ordered_json line = {{"path", w.request}, {"value", value}};
    if (!found)
      line["missing"] = true;
    else if (!active)
      line["active"] = false;
    // The whole line is compared, flags included, so switching an object off writes a line even if
    // the value stays the same. The first check has nothing to compare with and always writes.
    if (w.seen && line == w.last) continue;
    w.seen = true;
    w.last = line;
    e.trace().Write("watch", line);
  }
}

}  // namespace fw
