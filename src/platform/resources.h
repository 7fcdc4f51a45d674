// Resources loaded by path: assets/resources/<path>.json, read on the main thread
// of the current engine. Typed resources name their type in a "type" member.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/fields.h"
#include "platform/json_reader.h"

namespace fw {

class Resources {
 public:
  // The parsed JSON of assets/resources/<path>.json. Throws DataError when the
  // path leaves the assets folder or the file is missing or not JSON.
  static Json LoadJson(std::string_view path);

  // A resource of type T: {"type": T::kTypeName, FIELD: VALUE, ...}, read through
  // T's field declarations; fields the file leaves out keep T's defaults. Throws
  // DataError naming the file and field (wrong type, unknown field, bad value).
  template <DescribedStruct T>
  static T Load(std::string_view path) {
    Json doc = LoadJson(path);
    CheckType(path, doc, T::kTypeName);
    const auto& fields = FieldTraits<T>::Fields().fields_;
    T out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") continue;
      FieldContext ctx(FileOf(path), key);
      auto f = std::find_if(fields.begin(), fields.end(), [&](auto& e) { return e.name == key; });
      if (f == fields.end()) ctx.Fail("unknown field");
      f->read(out, it.value(), ctx);
    }
    return out;
  }

 private:
  // Field errors name the resource file and field; resources refer to no objects or assets.
  class FieldContext final : public LoadContext {
   public:
    FieldContext(std::string file, std::string field)
        : file_(std::move(file)), field_(std::move(field)) {}
    [[noreturn]] void Fail(const std::string& message) const override;
    GameObject* ResolvePath(std::string_view path) const override;
    std::filesystem::path AssetFile(std::string_view assetPath) const override;
    Prefab LoadPrefab(std::string_view assetPath) const override;

   private:
    std::string file_, field_;
  };

  static std::string FileOf(std::string_view path);  // "resources/<path>.json"
  static void CheckType(std::string_view path, const Json& doc, std::string_view type);
};

}  // namespace fw
