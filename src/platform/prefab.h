// A template (prefab) asset: a parsed object description under assets/prefabs/,
// shared by every field that names it and instantiated with Instantiate().
// A template's parsed data is read on any thread and shared read-only; Prefab itself is used on the
// main thread.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/fields.h"

namespace fw {

struct TemplateData {
  std::string path;       // asset path, e.g. "prefabs/figure.json"
  std::string file;       // the file read, for error messages
  nlohmann::json object;  // the OBJECT description
  int height = 1;         // levels of objects, the root's included
  // The templates its objects instance, by asset path as written.
  std::map<std::string, std::shared_ptr<const TemplateData>> templates;
};

class Prefab {
 public:
  Prefab() = default;
  explicit Prefab(std::shared_ptr<const TemplateData> d) : data_(std::move(d)) {}
  explicit operator bool() const { return data_ != nullptr; }
  const TemplateData* data() const { return data_.get(); }
  const std::string& path() const;

 private:
  std::shared_ptr<const TemplateData> data_;
};

// A template field: {"asset": "prefabs/x.json"}, or null for none.
template <>
struct FieldTraits<Prefab> {
  static void Read(const Json& v, Prefab& out, const LoadContext& ctx);
  static Json Show(const Prefab& p);
};

}  // namespace fw
