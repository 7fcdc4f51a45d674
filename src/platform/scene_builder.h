// Scenes and templates from JSON (format: docs/scene-format.md). Reading parses
// files and checks their structure without touching the engine, so it may run on
// a worker thread; building creates detached objects on the main thread, ready for
// EngineParts::GoLive, and leaves nothing behind when it fails.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefab.h"

namespace fw {

class Engine;
class GameObject;

// Objects nest at most this deep in a scene or template, counting the objects of
// the templates it instances; building recurses no further.
constexpr int kMaxObjectDepth = 48;

struct SceneData {
  std::string name;  // "Game"
  std::string file;  // the file read, for error messages
  nlohmann::json doc;
  // Every template the scene's objects instance, by asset path as written
  // (each carries the templates it instances in turn).
  std::map<std::string, std::shared_ptr<const TemplateData>> templates;
};

// The file of an asset path, which must stay inside the assets folder: absolute
// paths, empty paths and ".." parts are rejected with a DataError (message only).
std::filesystem::path AssetFilePath(const std::filesystem::path& assetsRoot,
                                    std::string_view assetPath);

// Reads assets/scenes/<sceneName>.json and every template it instances, recursively.
// Any thread; throws DataError (missing file, bad JSON, bad structure, template
// cycle, objects nested deeper than kMaxObjectDepth).
std::shared_ptr<const SceneData> ReadSceneData(const std::filesystem::path& assetsRoot,
                                               std::string_view sceneName);
// The same for one template file, e.g. "prefabs/figure.json".
std::shared_ptr<const TemplateData> ReadTemplateData(const std::filesystem::path& assetsRoot,
                                                     std::string_view assetPath);

// Main thread. Creates the scene's objects detached, wires fields and references,
// and returns the roots in file order for EngineParts::GoLive. On any error every
// object built so far is discarded and one DataError names file, object path and field.
std::vector<GameObject*> BuildScene(Engine& e, const SceneData& d);
// The same for one template: its detached root (a root of no scene yet).
GameObject& BuildTemplate(Engine& e, const TemplateData& t);

}  // namespace fw
