// Watches (`--watch OBJECT/PATH:Component.field`): a `watch` trace line each time
// a watched value changes, checked after every physics step and at the end of
// every frame. A value reads null with `"missing": true` while the object or the
// component is missing, and carries `"active": false` while the object is
// inactive. Transform watches read the world `position` [x, y, z], `rotation`
// quaternion [x, y, z, w] or `eulerAngles` in degrees, each in [0, 360). Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"

namespace fw {

class Engine;

class Watches {
 public:
  // Throws DataError when the request is malformed or names an unknown component or field.
  void Add(const std::string& request);
  bool empty() const { return watches_.empty(); }
  // Writes a line for every watch whose line differs from the last one it wrote.
  void Check(Engine& e);

 private:
  enum class TransformMember { None, Position, Rotation, EulerAngles };
  struct Watch {
    std::string request;
    std::string objectPath;
    std::string component;
    const FieldInfo* field = nullptr;
    TransformMember transform = TransformMember::None;  // a "Transform" watch reads this
    nlohmann::ordered_json last;                        // the last line written
    bool seen = false;
  };

  std::vector<Watch> watches_;
};

}  // namespace fw
