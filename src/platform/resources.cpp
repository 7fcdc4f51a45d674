// Resource files under assets/resources/, by path, as JSON or as typed settings.
#include "platform/resources.h"

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/prefab.h"
#include "platform/scene_builder.h"

namespace fw {

// Turns a resource path into a checked file and parsed JSON: "enemies/slime" becomes
// "resources/enemies/slime.json". Load calls LoadJson, then CheckType, then reads each member with
// a FieldContext that stamps the file and field on errors. FileOf gives the name used both to open
// the file and to report it.
std::string Resources::FileOf(std::string_view path) {
  return "resources/" + std::string(path) + ".json";
}

Json Resources::LoadJson(std::string_view path) {
  std::string quoted = "\"" + std::string(path) + "\"";
  const std::filesystem::path& assets = Engine::Current().config().assets;
  try {
    // Called only for its check; the returned path is dropped. It runs before any file is looked
    // up.
    AssetFilePath(assets / "resources", path);  // rejects absolute paths and ".."
  } catch (const DataError& e) {
    throw DataError("", "", "", "bad resource path " + quoted + ": " + e.message());
  }
  std::filesystem::path file = assets / FileOf(path);
  std::error_code notFile;  // a name too long for the system is "not found" too
  if (!std::filesystem::is_regular_file(file, notFile))
    throw DataError(FileOf(path), "", "", "not found in " + assets.string());
  return ReadJsonFile(file, FileOf(path));
}

void Resources::CheckType(std::string_view path, const Json& doc, std::string_view type) {
  if (!doc.is_object()) throw DataError(FileOf(path), "", "", "expected an object");
  auto it = doc.find("type");
  // The order matters: the iterator is tested before use, and the string test precedes get_ref,
  // which throws on other types. A missing type is reported as "nothing", a numeric one as its
  // JSON text, such as 3.
  if (it == doc.end() || !it->is_string() || it->get_ref<const std::string&>() != type)
    throw DataError(FileOf(path), "", "type",
                    "expected \"" + std::string(type) + "\", not " +
                        (it == doc.end() ? std::string("nothing") : it->dump()));
}

void Resources::FieldContext::Fail(const std::string& message) const {
  throw DataError(file_, "", field_, message);
}

GameObject* Resources::FieldContext::ResolvePath(std::string_view) const {
  // Fail always throws and is marked noreturn, so this override and the two below need no return
  // value.
  Fail("a resource cannot refer to scene objects");
}

std::filesystem::path Resources::FieldContext::AssetFile(std::string_view) const {
  Fail("a resource cannot refer to other assets");
}

Prefab Resources::FieldContext::LoadPrefab(std::string_view) const {
  Fail("a resource cannot refer to other assets");
}

}  // namespace fw
