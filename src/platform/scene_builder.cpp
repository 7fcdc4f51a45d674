// Reading scene and template files (any thread) and building detached objects
// from them (main thread). The format is documented in docs/scene-format.md.
#include "platform/scene_builder.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/fields.h"
#include "platform/json_reader.h"
#include "platform/kept_reads.h"

namespace fw {
namespace {

using Templates = std::map<std::string, std::shared_ptr<const TemplateData>>;

// Turns scene and template JSON into checked data, then into detached game objects. Reading parses
// a file, walks its object tree and pulls in the templates it names, each carrying those it
// instances in turn. Building first creates objects and components, then sets fields, so a
// reference can name an object described later. A template instance is finished as a unit of its
// own before the surrounding file's overrides reach it. Building reads names, types and template
// keys without testing them again, so it needs data that has passed the reader's checks.
constexpr std::string_view kObjectKeys[] = {"name",     "tag",   "active",     "position",
                                            "rotation", "scale", "components", "children"};
// An instance takes no "components" or "children": those come from its template and are changed
// through "set". An object holding both "template" and "children" therefore fails as having an
// unknown key.
constexpr std::string_view kInstanceKeys[] = {"template", "name",     "tag",   "active",
                                              "position", "rotation", "scale", "set"};

// An empty parent adds no slash: "" and "Car" give "Car", then "Car" and "Wheel" give "Car/Wheel".
std::string Join(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// Reads template files and checks the structure of OBJECT descriptions: keys,
// and the types of the keys that shape the tree. Field values are checked when built.
class Reader {
 public:
  explicit Reader(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}

  Json Parse(const std::filesystem::path& file) {
    std::string text = ReadTextFile(file, file.string());
    Json doc = ParseJson(text, file.string());
    // Recorded only after the parse has succeeded. The text is moved, so it must not be used below
    // this line.
    files_.emplace_back(file, std::move(text));
    return doc;
  }
  // Every file parsed, with its bytes.
  FileBytes& files() { return files_; }

  // `fromFile`/`fromPath` say where the template is named, for error messages;
  // `depth` is the level its root takes there (1 for a root).
  std::shared_ptr<const TemplateData> Template(std::string_view assetPath,
                                               const std::string& fromFile,
                                               const std::string& fromPath, int depth);
  // Checks the OBJECT at level `depth` and returns its height (levels of objects).
  int CheckNode(const Json& node, const std::string& file, const std::string& parentPath,
                Templates& templates, int depth);

 private:
  void CheckKeys(const Json& node, bool instance, const std::string& file, const std::string& path);
  void CheckComponents(const Json& list, const std::string& file, const std::string& path);

  std::filesystem::path root_;
  // Finished templates by normalized path, so "a/./b.json" and "a/b.json" share one entry and the
  // file is parsed once per reader.
  std::map<std::string, std::shared_ptr<const TemplateData>> done_;
  std::vector<std::string> reading_;  // the chain being read, to catch cycles
  FileBytes files_;
};

std::shared_ptr<const TemplateData> Reader::Template(std::string_view assetPath,
                                                     const std::string& fromFile,
                                                     const std::string& fromPath, int depth) {
  // Blames the place that names the template, not the template's own file. A direct read has no
  // such place, so the field stays blank too.
  auto fail = [&](const std::string& message) -> DataError {
    return DataError(fromFile, fromPath, fromFile.empty() ? "" : "template", message);
  };
  std::filesystem::path file;
  try {
    file = AssetFilePath(root_, assetPath);
  } catch (const DataError& e) {
    // AssetFilePath throws with a message but no location; the location is added here.
    throw fail(e.message());
  }
  std::string key = std::filesystem::path(assetPath).lexically_normal().generic_string();
  auto tooDeep = [&](int height) {
    // The template's root sits at `depth` itself, hence the -1: height 3 at level 46 reaches level
    // 48 and passes, while at level 47 it reaches 49 and fails.
    if (depth + height - 1 > kMaxObjectDepth)
      throw fail(fmt::format("objects nest deeper than {} levels", kMaxObjectDepth));
  };
  // A finished template is not walked again, yet it may now sit deeper than where it was first
  // met, so its stored height is tested against this depth.
  if (auto it = done_.find(key); it != done_.end()) {
    tooDeep(it->second->height);
    return it->second;
  }
  // Must come before the parse, or a cycle would recurse without end. If a.json instances b.json
  // and that instances a.json, the message shows "a.json -> b.json -> a.json".
  if (std::find(reading_.begin(), reading_.end(), key) != reading_.end()) {
    std::string chain;
    for (const std::string& p : reading_) chain += p + " -> ";
    throw fail("template cycle: " + chain + key);
  }
  std::error_code notFile;  // a name too long for the system is "not found" too
  if (!std::filesystem::is_regular_file(file, notFile))
    throw fail("template \"" + std::string(assetPath) + "\" not found (" + file.string() + ")");

  auto data = std::make_shared<TemplateData>();
  data->path = std::string(assetPath);
  data->file = file.string();
  data->object = Parse(file);
  // On the chain only while its objects are walked. A throw skips the pop, which does no harm
  // because the exception also ends the reader's life.
  reading_.push_back(key);
  data->height = CheckNode(data->object, data->file, "", data->templates, depth);
  reading_.pop_back();
  tooDeep(data->height);
  // Entered only once complete, so a template still being read is found in reading_ and never
  // here.
  done_.emplace(key, data);
  return data;
}

int Reader::CheckNode(const Json& node, const std::string& file, const std::string& parentPath,
                      Templates& templates, int depth) {
  if (!node.is_object()) throw DataError(file, parentPath, "", "expected an object");
  // Tested on the way down, before any children are visited, which also bounds this recursion.
  if (depth > kMaxObjectDepth)
    throw DataError(file, parentPath, "children",
                    fmt::format("objects nest deeper than {} levels", kMaxObjectDepth));
  bool instance = node.contains("template");
  // The keys are not checked yet, so the label must cope with a missing or mistyped name: the name
  // if it is a string, else "[asset path]" for an instance, else "?".
  std::string self =
      node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
      : instance && node["template"].is_string() ? "[" + node["template"].get<std::string>() + "]"
                                                 : "?";
  std::string path = Join(parentPath, self);
  // Must run before the lines below: it establishes that "template" is a string, which get_ref
  // needs.
  CheckKeys(node, instance, file, path);
  if (instance) {
    const std::string& asset = node["template"].get_ref<const std::string&>();
    auto t = Template(asset, file, path, depth);
    // Keyed by the path as written, because BuildInstance looks it up with the same string from
    // the node. Two spellings of one file give two entries sharing one TemplateData.
    templates.emplace(asset, t);
    // The instance and its template's root are the same object, so no level is added. A plain
    // object whose only child instances a template of height 2 has height 3.
    return t->height;
  }
  if (node.contains("components")) CheckComponents(node["components"], file, path);
  int height = 1;
  if (node.contains("children")) {
    const Json& children = node["children"];
    if (!children.is_array()) throw DataError(file, path, "children", "expected an array");
    for (const Json& child : children)
      height = std::max(height, 1 + CheckNode(child, file, path, templates, depth + 1));
  }
  return height;
}

// Checks key names and the types of the simple keys. Vectors are left to ApplyObjectKeys, and
// "components" and "children" to CheckNode.
void Reader::CheckKeys(const Json& node, bool instance, const std::string& file,
                       const std::string& path) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    auto fail = [&](const std::string& message) { throw DataError(file, path, key, message); };
    bool known = instance ? std::ranges::count(kInstanceKeys, key) > 0
                          : std::ranges::count(kObjectKeys, key) > 0;
    if (!known) fail(instance ? "unknown key in a template instance" : "unknown key in an object");
    if ((key == "name" || key == "tag" || key == "template") && !v.is_string())
      fail("expected a string");
    if (key == "active" && !v.is_boolean()) fail("expected true or false");
    if (key == "set" && !v.is_object()) fail("expected an object of \"Path:Type.field\": value");
  }
  // An instance may leave out its name; it then keeps the one its template's root has.
  if (!instance && !node.contains("name")) throw DataError(file, path, "name", "missing");
}

// Whether the type exists and has the given fields is found out only while building, in
// AddComponents and Finish.
void Reader::CheckComponents(const Json& list, const std::string& file, const std::string& path) {
  if (!list.is_array()) throw DataError(file, path, "components", "expected an array");
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    // The order matters: operator[] on a const Json must not be given a key that is missing.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      throw DataError(file, path, "components[" + std::to_string(i) + "]",
                      "expected an object with a \"type\" string");
  }
}

// ---- Building ----

// One file being built: a scene, or one instance of a template. Fields are set
// once all of the file's objects exist, so references may point forward.
struct Unit {
  // A component whose fields are still to be set. The object owns the component, and `description`
  // points into the parsed JSON, which must outlive Finish.
  struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const Json* description;
    std::string path;
  };
  // An instance's "set" object, held until every object of the file that wrote it exists.
  struct PendingSet {
    GameObject* instance;
    const Json* set;
    std::string path;
  };

  Unit(const std::string& f, const Templates& t, GameObject* r = nullptr)
      : file(f), templates(t), root(r) {}

  // References, not copies: the scene or template data must outlive the unit.
  const std::string& file;
  const Templates& templates;
  GameObject* root;  // template units; scene paths start at a root's name
  std::vector<PendingComponent> components;
  std::vector<PendingSet> sets;
};

// Serves one BuildScene or BuildTemplate call. Within Run, BuildNode creates the objects of a unit
// and queues its fields, then Finish sets them.
class Builder {
 public:
  explicit Builder(Engine& e) : e_(e) {}

  // Runs `build`; on failure frees everything built and throws one DataError.
  template <class F>
  void Run(const std::string& file, F&& build);
  GameObject& BuildNode(const Json& node, Transform* parent, Unit& unit,
                        const std::string& parentPath);
  void Finish(Unit& unit);
  GameObject* Resolve(const Unit& unit, std::string_view path, const LoadContext& ctx) const;
  Engine& engine() const { return e_; }
  const std::vector<GameObject*>& roots() const { return roots_; }

 private:
  GameObject& Create(const std::string& name, Transform* parent);
  GameObject& BuildInstance(const Json& node, Transform* parent, Unit& unit,
                            const std::string& parentPath);
  void ApplyObjectKeys(const Json& node, GameObject& o, const Unit& unit, const std::string& path);
  void AddComponents(const Json& list, GameObject& o, Unit& unit, const std::string& path);
  void ApplySet(const Unit& unit, const Unit::PendingSet& s, const std::string& key,
                const Json& value);

  Engine& e_;
  // Freed only by Run when a build fails; after success the caller takes over the objects.
  std::vector<GameObject*> roots_;  // detached roots built so far
};

// Where a value is read: errors name this unit's file, the object path and the field.
class Context final : public LoadContext {
 public:
  // Keeps references to the builder and the unit, so a context must not outlive either.
  Context(const Builder& b, const Unit& u, std::string path, std::string field)
      : builder_(b), unit_(u), path_(std::move(path)), field_(std::move(field)) {}

  [[noreturn]] void Fail(const std::string& message) const override {
    throw DataError(unit_.file, path_, field_, message);
  }
  GameObject* ResolvePath(std::string_view path) const override {
    return builder_.Resolve(unit_, path, *this);
  }
  std::filesystem::path AssetFile(std::string_view assetPath) const override {
    try {
      return builder_.engine().AssetPath(assetPath);
    } catch (const DataError& e) {
      Fail(e.message());
    }
  }
  Prefab LoadPrefab(std::string_view assetPath) const override {
    try {
      return builder_.engine().LoadPrefab(assetPath);
    } catch (const DataError& e) {
      Fail(e.what());
    }
  }
  // Reads one declared field, reporting any failure of its reader here.
  void Read(const FieldInfo& f, Component& c, const Json& v) const {
    // A DataError passes through unchanged; another standard exception carries no location, so it
    // is rethrown as an error at this field.
    try {
      f.read(c, v, *this);
    } catch (const DataError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(e.what());
    }
  }

 private:
  const Builder& builder_;
  const Unit& unit_;
  std::string path_, field_;
};

// A DataError leaves as it came. For other standard exceptions the object at fault is not known
// here, so the new error names only the file.
template <class F>
void Builder::Run(const std::string& file, F&& build) {
  auto discardAll = [&] {
    // Discarding the roots is enough, since Create attaches each child to its parent at once.
    for (GameObject* r : roots_) EngineParts::Discard(e_, *r);
    roots_.clear();
  };
  try {
    build();
  } catch (const DataError&) {
    discardAll();
    throw;
  } catch (const std::exception& e) {
    discardAll();
    throw DataError(file, "", "", e.what());
  }
}

GameObject& Builder::Create(const std::string& name, Transform* parent) {
  GameObject& o = EngineParts::CreateDetached(e_, name);
  // Attached at once, so a failure later on frees it with its root.
  if (parent) {
    o.transform().SetParent(parent, false);
  } else {
    // Appended in order of creation, which gives BuildScene its roots in file order.
    roots_.push_back(&o);
  }
  return o;
}

// Works depth first, so a parent exists before its children. Component fields and "set" values are
// only queued in `unit`; they take effect when the caller runs Finish after the last node.
GameObject& Builder::BuildNode(const Json& node, Transform* parent, Unit& unit,
                               const std::string& parentPath) {
  if (node.contains("template")) return BuildInstance(node, parent, unit, parentPath);
  GameObject& o = Create(node["name"].get<std::string>(), parent);
  std::string path = Join(parentPath, o.name());
  ApplyObjectKeys(node, o, unit, path);
  if (node.contains("components")) AddComponents(node["components"], o, unit, path);
  if (node.contains("children"))
    for (const Json& child : node["children"]) BuildNode(child, &o.transform(), unit, path);
  return o;
}

GameObject& Builder::BuildInstance(const Json& node, Transform* parent, Unit& unit,
                                   const std::string& parentPath) {
  const std::string& asset = node["template"].get_ref<const std::string&>();
  auto it = unit.templates.find(asset);
  if (it == unit.templates.end())
    throw DataError(unit.file, parentPath, "template", "\"" + asset + "\" was not read");
  const TemplateData& t = *it->second;
  // The template is built whole (its own references wired) before the
  // instance's keys and overrides apply on top.
  Unit inner{t.file, t.templates};
  // The root goes straight under the outer parent, while its path starts afresh at "", so errors
  // inside the template read as paths within the template's file.
  GameObject& root = BuildNode(t.object, parent, inner, "");
  // Needed before Finish: with a null root, Resolve would start from the builder's roots, as for a
  // scene, instead of the template's children.
  inner.root = &root;
  Finish(inner);
  if (node.contains("name")) root.SetName(node["name"].get<std::string>());
  // Taken after the renaming, so it holds the instance's final name, or the template's own if none
  // was given.
  std::string path = Join(parentPath, root.name());
  // Only keys the instance has are applied; for the others the values from the template's root
  // stay.
  ApplyObjectKeys(node, root, unit, path);
  // Queued in the outer unit, not applied now, because a value may refer to an object of the outer
  // file that is not built yet.
  if (node.contains("set")) unit.sets.push_back({&root, &node["set"], path});
  return root;
}

void Builder::ApplyObjectKeys(const Json& node, GameObject& o, const Unit& unit,
                              const std::string& path) {
  if (node.contains("tag")) o.SetTag(node["tag"].get<std::string>());
  if (node.contains("active")) o.SetActive(node["active"].get<bool>());
  auto vec = [&](const char* key) {
    Vec3 v;
    ReadLimited(node[key], v, Limits{}, Context(*this, unit, path, key));  // finite
    return v;
  };
  if (node.contains("position")) o.transform().SetLocalPosition(vec("position"));
  if (node.contains("rotation")) o.transform().SetLocalEulerAngles(vec("rotation"));
  if (node.contains("scale")) o.transform().SetLocalScale(vec("scale"));
}

void Builder::AddComponents(const Json& list, GameObject& o, Unit& unit, const std::string& path) {
  for (const Json& description : list) {
    const std::string& typeName = description["type"].get_ref<const std::string&>();
    // No field is being read yet, so errors here show the type name in the field's place.
    Context ctx(*this, unit, path, typeName);
    const TypeInfo* type = ComponentRegistry::Global().Find(typeName);
    if (!type) ctx.Fail("unknown component type");
    std::unique_ptr<Component> c;
    try {
      c = type->create();
    } catch (const std::exception& e) {
      ctx.Fail(e.what());
    }
    // Ownership passes to the object; the raw pointer is kept for Finish.
    Component* added = o.AddComponent(std::move(c));
    // Keeps the address of the array element, so the loop must bind `description` by reference; a
    // copy would be gone by the time Finish reads it.
    unit.components.push_back({added, type, &description, path});
  }
}

// Call once per unit, after all its objects exist. The queues are not cleared, so a second call
// would set everything again.
void Builder::Finish(Unit& unit) {
  for (const Unit::PendingComponent& pc : unit.components) {
    for (auto it = pc.description->begin(); it != pc.description->end(); ++it) {
      // "type" chose the component in AddComponents and is not one of its fields.
      if (it.key() == "type") continue;
      Context ctx(*this, unit, pc.path, pc.type->name + "." + it.key());
      const FieldInfo* field = pc.type->FindField(it.key());
      if (!field) ctx.Fail("unknown field of " + pc.type->name);
      ctx.Read(*field, *pc.component, it.value());
    }
  }
  for (const Unit::PendingSet& s : unit.sets)
    for (auto it = s.set->begin(); it != s.set->end(); ++it) ApplySet(unit, s, it.key(), *it);
}

// `key` is "Child/Path:Type.field", the path from the instance's root ("" for the root).
void Builder::ApplySet(const Unit& unit, const Unit::PendingSet& s, const std::string& key,
                       const Json& value) {
  Context ctx(*this, unit, s.path, "set \"" + key + "\"");
  size_t colon = key.find(':');
  // Searched from the colon on, so a dot in an object's name does no harm. A missing colon passes
  // npos along, and one test covers both faults.
  size_t dot = colon == std::string::npos ? colon : key.find('.', colon);
  if (dot == std::string::npos) ctx.Fail("expected \"Path:Type.field\"");
  std::string objectPath = key.substr(0, colon);
  // In "Arm/Hand:Mover.speed" the colon is at 8 and the dot at 14, so 14 - 8 - 1 = 5 characters
  // from 9 give "Mover", and the rest after the dot is "speed".
  std::string typeName = key.substr(colon + 1, dot - colon - 1);
  std::string fieldName = key.substr(dot + 1);

  // The target is looked up below the instance, through a unit rooted there, whereas `ctx` stays
  // on the outer unit for errors and for references in the value.
  Unit within{unit.file, unit.templates, s.instance};
  GameObject* target = Resolve(within, objectPath, ctx);
  if (!target) ctx.Fail("no object at \"" + objectPath + "\" in the instance");
  Component* c = target->GetComponentByType(typeName);
  if (!c) ctx.Fail("no " + typeName + " on \"" + objectPath + "\" in the instance");
  const TypeInfo* type = ComponentRegistry::Global().Find(typeName);
  const FieldInfo* field = type ? type->FindField(fieldName) : nullptr;
  if (!field) ctx.Fail("unknown field of " + typeName);
  // The value is written in this unit's file, so its references resolve here too.
  ctx.Read(*field, *c, value);
}

// Walks the path one name at a time. Returns null when a step has no match and fails through `ctx`
// when two candidates share the name. An empty path gives the unit's root, which is null for a
// scene.
GameObject* Builder::Resolve(const Unit& unit, std::string_view path,
                             const LoadContext& ctx) const {
  if (path.empty()) return unit.root;
  // Scenes start at their roots' names, templates below their root.
  std::vector<GameObject*> candidates;
  if (unit.root) {
    for (Transform* t : unit.root->transform().children()) candidates.push_back(&t->gameObject());
  } else {
    candidates = roots_;
  }
  GameObject* found = nullptr;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    // At the last name `slash` is npos and the length is huge, but substr stops at the end.
    // "Car/Wheel" gives "Car" with the slash at 3, then "Wheel" from 4.
    std::string_view name = path.substr(start, slash - start);
    // Cleared for each step, or a name without a match would return the object of the step before.
    found = nullptr;
    for (GameObject* o : candidates) {
      if (o->name() != name) continue;
      if (found)
        ctx.Fail("\"" + std::string(path) + "\" is ambiguous: two objects named \"" +
                 std::string(name) + "\"");
      found = o;
    }
    if (!found || slash == std::string_view::npos) return found;
    candidates.clear();
    for (Transform* t : found->transform().children()) candidates.push_back(&t->gameObject());
    start = slash + 1;
  }
}

}  // namespace

// Judges the path by its text alone and does not look at the disk; callers test whether the file
// exists.
std::filesystem::path AssetFilePath(const std::filesystem::path& assetsRoot,
                                    std::string_view assetPath) {
  std::filesystem::path p(assetPath);
  std::string quoted = "\"" + std::string(assetPath) + "\"";
  if (assetPath.empty()) throw DataError("", "", "", "empty asset path");
  // Joining with an absolute path would drop assetsRoot altogether, so this must come before the
  // join.
  if (p.has_root_path())
    throw DataError("", "", "", "asset path " + quoted + " must be relative to the assets folder");
  // Compares whole parts: "a..b.json" passes, while "a/../b.json" is refused although it would end
  // up inside the folder.
  for (const auto& part : p)
    if (part == "..")
      throw DataError("", "", "", "asset path " + quoted + " leaves the assets folder");
  return assetsRoot / p;
}

std::shared_ptr<const SceneData> ReadSceneData(const std::filesystem::path& assetsRoot,
                                               std::string_view sceneName) {
  std::string quoted = "\"" + std::string(sceneName) + "\"";
  std::filesystem::path file;
  try {
    // Tested here because "scenes/.json" is not an empty path and would get through AssetFilePath.
    if (sceneName.empty()) throw DataError("", "", "", "empty name");
    file = AssetFilePath(assetsRoot, "scenes/" + std::string(sceneName) + ".json");
  } catch (const DataError& e) {
    throw DataError("", "", "", "bad scene name " + quoted + ": " + e.message());
  }
  std::error_code notFile;  // a name too long for the system is "not found" too
  // Comes before the lookup of kept reads, so a scene whose file has gone is reported as not found
  // even if it was read earlier.
  if (!std::filesystem::is_regular_file(file, notFile))
    throw DataError("", "", "", "scene " + quoted + " not found (" + file.string() + ")");

  // The "scene " and "template " prefixes keep the two kinds of data apart under one set of keys;
  // the unchecked pointer casts after FindKeptRead depend on that.
  std::string key = "scene " + file.string();
  if (auto kept = FindKeptRead(key)) return std::static_pointer_cast<const SceneData>(kept);
  Reader reader(assetsRoot);
  auto data = std::make_shared<SceneData>();
  data->name = std::string(sceneName);
  data->file = file.string();
  data->doc = reader.Parse(file);
  const Json& doc = data->doc;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    throw DataError(data->file, "", "", "expected {\"objects\": [OBJECT, ...]}");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") throw DataError(data->file, "", it.key(), "unknown key in a scene");
  for (const Json& node : doc["objects"])
    reader.CheckNode(node, data->file, "", data->templates, 1);
  // Reached only when every check has passed, so a failed read is not kept. The reader gives up
  // its file list here and must not be used afterwards.
  KeepRead(key, data, std::move(reader.files()));
  return data;
}

std::shared_ptr<const TemplateData> ReadTemplateData(const std::filesystem::path& assetsRoot,
                                                     std::string_view assetPath) {
  // By the path as written: only a path read (and so checked) before finds it.
  std::string key = "template " + assetsRoot.string() + "\n" + std::string(assetPath);
  if (auto kept = FindKeptRead(key)) return std::static_pointer_cast<const TemplateData>(kept);
  Reader reader(assetsRoot);
  // No file names this template, so the origin is blank, and its root takes level 1.
  auto data = reader.Template(assetPath, "", "", 1);
  KeepRead(key, data, std::move(reader.files()));
  return data;
}

std::vector<GameObject*> BuildScene(Engine& e, const SceneData& d) {
  Builder b(e);
  Unit scene{d.file, d.templates};
  b.Run(d.file, [&] {
    for (const Json& node : d.doc["objects"]) b.BuildNode(node, nullptr, scene, "");
    // After the loop, so objects under one root can refer to those under a later one.
    b.Finish(scene);
  });
  return b.roots();
}

GameObject& BuildTemplate(Engine& e, const TemplateData& t) {
  Builder b(e);
  Unit unit{t.file, t.templates};
  b.Run(t.file, [&] {
    unit.root = &b.BuildNode(t.object, nullptr, unit, "");
    b.Finish(unit);
  });
  // BuildNode ran once with no parent, so there is exactly one root.
  return *b.roots().front();
}

}  // namespace fw
