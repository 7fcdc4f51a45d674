// Scene and template files: building in file order with references wired,
// template instances with overrides, the field kinds, and one clear error with
// nothing left behind for every kind of bad data.
#include "platform/scene_builder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/fields.h"
#include "test_support/engine_lab.h"

namespace {

using fw::Handle;
using fw::Json;

// A plain struct read as a nested JSON object inside a component field. A key left out of the JSON
// keeps the zero given here, while a key that Describe doesn't name is an error.
struct Spring {
  float spring = 0, damper = 0, targetPosition = 0;
  static void Describe(fw::StructBuilder<Spring>& s) {
    s.Field("spring", &Spring::spring)
        .Field("damper", &Spring::damper)
        .Field("targetPosition", &Spring::targetPosition);
  }
};

enum class Mode { Idle, Run, Jump };

}  // namespace

// Gives the field reader the range of numbers it may turn into a Mode: 2 loads as Jump, and 3 is
// refused as "not one of the values 0 to 2". It must follow any change to the enumerators, and it
// stands outside the unnamed namespace because a specialization has to be declared in a namespace
// that encloses its template.
template <>
struct fw::EnumMembers<Mode> {
  static constexpr int first = 0, last = 2;
};

namespace {

int gLiveProbes = 0;  // constructed minus destroyed: what a failed build left behind

// The component that most tests load, with fields of many kinds: numbers, text, vectors, colour,
// enum, handles, lists, a struct, a prefab and a secret. Its constructor and destructor keep
// gLiveProbes balanced, so a probe that outlives a failed build shows up even when no scene root
// leads to it.
class BuilderProbe : public fw::Component {
  FW_COMPONENT(BuilderProbe)
 public:
  BuilderProbe() { ++gLiveProbes; }
  ~BuilderProbe() override { --gLiveProbes; }
  // The strings are the keys used in scene files and the names that appear in errors as
  // BuilderProbe.name. AnyFloat lets offset hold NaN and infinities; speed has no such limit set
  // and refuses "Infinity". SecretField loads like the others but hides its value when shown.
  static void Describe(fw::TypeBuilder<BuilderProbe>& t) {
    t.Field("flag", &BuilderProbe::flag)
        .Field("count", &BuilderProbe::count)
        .Field("speed", &BuilderProbe::speed)
        .Field("label", &BuilderProbe::label)
        .Field("offset", &BuilderProbe::offset, fw::Limits::AnyFloat())
        .Field("size", &BuilderProbe::size)
        .Field("tint", &BuilderProbe::tint)
        .Field("mode", &BuilderProbe::mode)
        .Field("target", &BuilderProbe::target)
        .Field("anchor", &BuilderProbe::anchor)
        .Field("peer", &BuilderProbe::peer)
        .Field("numbers", &BuilderProbe::numbers)
        .Field("marks", &BuilderProbe::marks)
        .Field("spring", &BuilderProbe::spring)
        .Field("prefab", &BuilderProbe::prefab)
        .Field("id", &BuilderProbe::id)
        .SecretField("key", &BuilderProbe::key);
  }
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  fw::Vec3 offset;
  fw::Vec2 size;
  fw::Color tint;
  Mode mode = Mode::Idle;
  // A handle loads from {"ref": path}, and its element type decides what is looked up at that
  // path: the object, its transform or a component on it. Without a reference it stays empty.
  Handle<fw::GameObject> target;
  Handle<fw::Transform> anchor;
  Handle<BuilderProbe> peer;
  std::vector<int> numbers;
  std::vector<Handle<fw::GameObject>> marks;
  Spring spring;
  fw::Prefab prefab;
  std::int64_t id = 0;
  std::string key;
};

// A second component type, so that a reference can name a component of the wrong type and an
// override can address a component on a nested template.
class BuilderOther : public fw::Component {
  FW_COMPONENT(BuilderOther)
 public:
  static void Describe(fw::TypeBuilder<BuilderOther>& t) { t.Field("value", &BuilderOther::value); }
  int value = 0;
};

class SceneBuilderTest : public fw::testing::EngineLab {
 protected:
  // Component types are looked up by name in the global registry, so both have to be registered
  // before a test builds a scene that mentions them.
  void SetUp() override {
    EngineLab::SetUp();
    fw::ComponentRegistry::Global().Add<BuilderProbe>();
    fw::ComponentRegistry::Global().Add<BuilderOther>();
    assets_ = dir_.path() / "assets";
    std::filesystem::create_directories(assets_ / "scenes");
    NewEngine();
  }

  // Replaces the file if it is already there, which lets a test edit an asset between two reads.
  // The stream is a temporary, so it is closed at the end of the statement and the text is on disk
  // before the next read.
  void Write(const std::string& assetPath, const std::string& text) {
    std::filesystem::path file = assets_ / assetPath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // Takes the inside of the objects array without its brackets, so one string may hold several
  // objects separated by commas.
  void WriteScene(const std::string& objects) {
    Write("scenes/S.json", R"({"objects": [)" + objects + "]}");
  }
  // Reads scene S from disk and builds it on every call, so an edit made just before is picked up.
  // The returned roots are in file order and not yet live; errors from either step reach the
  // caller as exceptions.
  std::vector<fw::GameObject*> Build() {
    return fw::BuildScene(*engine_, *fw::ReadSceneData(assets_, "S"));
  }
  // Throws when the probe is missing, because a non-fatal expectation alone would go on to
  // dereference null. The exception ends the test at that point.
  static BuilderProbe& ProbeOf(fw::GameObject* o) {
    EXPECT_NE(o, nullptr);
    auto* p = o ? o->GetComponent<BuilderProbe>() : nullptr;
    if (!p) throw std::runtime_error("no BuilderProbe");
    return *p;
  }
};

// A's component points at C and at C/D, which come later in the file, and D points back at A.
// Neither direction can be wired while objects are still being created one by one, so this passes
// only if references are resolved once their targets exist.
TEST_F(SceneBuilderTest, BuildsObjectsInFileOrderWithForwardReferences) {
  WriteScene(R"(
    {"name": "A", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "scale": [2, 2, 2],
     "components": [{"type": "BuilderProbe", "target": {"ref": "C"}, "anchor": {"ref": "A/B"},
                     "peer": {"ref": "C/D:BuilderProbe"}, "marks": [{"ref": "C"}, null]}],
     "children": [{"name": "B", "active": false, "position": [0, 1, 0]}]},
    {"name": "C", "children": [{"name": "D", "components": [{"type": "BuilderProbe",
                                                             "peer": {"ref": "A"}}]}]})");
  std::vector<fw::GameObject*> roots = Build();

  ASSERT_EQ(roots.size(), 2u);
  EXPECT_TRUE(engine_->rootObjects().empty()) << "built objects stay detached until GoLive";
  fw::GameObject& a = *roots[0];
  fw::GameObject& c = *roots[1];
  EXPECT_EQ(a.name(), "A");
  EXPECT_EQ(c.name(), "C");
  EXPECT_EQ(a.tag(), "Player");
  EXPECT_EQ(c.tag(), "Untagged");
  EXPECT_EQ(a.transform().localPosition(), fw::Vec3(1, 2, 3));
  EXPECT_NEAR(a.transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(a.transform().localScale(), fw::Vec3(2, 2, 2));
  fw::Transform* b = a.transform().Find("B");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_EQ(b->localPosition(), fw::Vec3(0, 1, 0));

  BuilderProbe& pa = ProbeOf(&a);
  fw::GameObject* d = &c.transform().Find("D")->gameObject();
  EXPECT_EQ(pa.target.get(), &c);  // a forward reference
  EXPECT_EQ(pa.anchor.get(), b);
  // The reference "C/D:BuilderProbe" has two parts: the object path before the colon and the
  // component type after it.
  EXPECT_EQ(pa.peer.get(), &ProbeOf(d));
  ASSERT_EQ(pa.marks.size(), 2u);
  EXPECT_EQ(pa.marks[0].get(), &c);
  // A null in a list becomes an empty handle and keeps its place, which is why the size is 2 and
  // not 1.
  EXPECT_FALSE(pa.marks[1]);
  EXPECT_EQ(ProbeOf(d).peer.get(), &pa) << "an untyped reference finds the field's type";

  // Going live is a separate step after building: the roots then appear in the engine in the same
  // order.
  fw::EngineParts::GoLive(*engine_, roots);
  EXPECT_EQ(engine_->rootObjects(), roots);
}

// Three probes sit on one object because a component holds one value per field; the second and
// third carry the extreme values and the alternative spellings.
TEST_F(SceneBuilderTest, ReadsEveryFieldKind) {
  Write("prefabs/bit.json", R"({"name": "Bit"})");
  WriteScene(R"({"name": "A", "components": [{"type": "BuilderProbe",
      "flag": true, "count": -7, "speed": 0.25, "label": "hi", "offset": [1, 2.5, "-Infinity"],
      "size": [3, 4], "tint": "#ff000080", "mode": 2, "numbers": [1, 2, 3e0],
      "spring": {"spring": 10, "damper": 0}, "prefab": {"asset": "prefabs/bit.json"}},
    {"type": "BuilderProbe", "offset": ["NaN", 0, 0], "tint": [0.5, 0.25, 1], "count": 2147483647,
     "id": -9223372036854775808},
    {"type": "BuilderProbe", "id": 9223372036854775807}]})");
  fw::GameObject* a = Build()[0];
  auto probes = a->GetComponents<BuilderProbe>();
  ASSERT_EQ(probes.size(), 3u);
  const BuilderProbe& p = *probes[0];
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.count, -7);
  EXPECT_EQ(p.speed, 0.25f);
  EXPECT_EQ(p.label, "hi");
  EXPECT_EQ(p.offset.y, 2.5f);
  // JSON has no literal for infinity or NaN, so they are written as strings.
  EXPECT_EQ(p.offset.z, -INFINITY);
  EXPECT_EQ(p.size, (fw::Vec2{3, 4}));
  // Two hex digits per channel: ff is 255/255 = 1, and the last pair, 80, is 128/255, about 0.502,
  // for alpha.
  EXPECT_EQ(p.tint, (fw::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(p.mode, Mode::Jump);
  // 3e0 is written as a floating-point number but is whole, so an int field takes it as 3. The
  // 64-bit id is stricter: the table of bad data below has 1e3 refused there.
  EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p.spring.spring, 10);
  ASSERT_TRUE(p.prefab);
  EXPECT_EQ(p.prefab.path(), "prefabs/bit.json");
  EXPECT_EQ(p.prefab.data()->object["name"], "Bit");
  // NaN compares unequal to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(probes[1]->offset.x));
  // A colour given as three numbers gets alpha 1.
  EXPECT_EQ(probes[1]->tint, (fw::Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(probes[1]->count, 2147483647);
  // A double has 53 bits of precision, so 9223372036854775807 would round to 9223372036854775808
  // on the way through one. Both ends of the range match only if the integers are never converted
  // to double.
  EXPECT_EQ(probes[1]->id, INT64_MIN);
  EXPECT_EQ(probes[2]->id, INT64_MAX) << "every 64-bit value, exactly";
}

// The text is compared exactly, because it is what a person reading a watch sees.
TEST_F(SceneBuilderTest, ShowsFieldsAsJsonForWatches) {
  WriteScene(R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "BuilderProbe",
      "speed": 0.1, "offset": [1, "NaN", "Infinity"], "tint": "#000000",
      "anchor": {"ref": "A/B"}, "spring": {"damper": 2}, "count": 3, "flag": true}]})");
  fw::GameObject* a = Build()[0];
  const fw::TypeInfo* type = fw::ComponentRegistry::Global().Find("BuilderProbe");
  auto show = [&](const char* field) { return type->FindField(field)->show(ProbeOf(a)).dump(); };
  // The float nearest 0.1 widens to the double 0.10000000149011612; the shown text must be the
  // short form of the float instead.
  EXPECT_EQ(show("speed"), "0.1");
  // Whole floats keep their .0, and non-finite values come out as the same strings the reader
  // accepts.
  EXPECT_EQ(show("offset"), R"([1.0,"NaN","Infinity"])");
  EXPECT_EQ(show("tint"), "[0.0,0.0,0.0,1.0]");
  // A handle shows as the path of its object from the root, so it reads like the reference in the
  // file; an empty one shows as null.
  EXPECT_EQ(show("anchor"), R"("A/B")");
  EXPECT_EQ(show("target"), "null");
  // The keys come out in alphabetical order, not in the order Describe lists them, and the fields
  // missing from the file show their zero defaults.
  EXPECT_EQ(show("spring"), R"({"damper":2.0,"spring":0.0,"targetPosition":0.0})");
  EXPECT_EQ(show("count"), "3");
  EXPECT_EQ(show("flag"), "true");
  EXPECT_EQ(show("prefab"), "null");
}

TEST_F(SceneBuilderTest, SecretFieldsLoadButNeverShow) {
  Write("prefabs/keyed.json", R"({"name": "K", "components": [{"type": "BuilderProbe"}]})");
  // A secret can arrive by two routes, a component's own field and an instance override, and both
  // are loaded here.
  WriteScene(R"({"name": "A", "components": [{"type": "BuilderProbe", "key": "s3cret-A"}]},
                {"template": "prefabs/keyed.json", "set": {":BuilderProbe.key": "s3cret-B"}})");
  std::vector<fw::GameObject*> roots = Build();
  EXPECT_EQ(ProbeOf(roots[0]).key, "s3cret-A");
  EXPECT_EQ(ProbeOf(roots[1]).key, "s3cret-B") << "an instance override sets it too";
  const fw::FieldInfo* key = fw::ComponentRegistry::Global().Find("BuilderProbe")->FindField("key");
  EXPECT_TRUE(key->secret);
  EXPECT_EQ(key->show(ProbeOf(roots[0])), "<secret>") << "what watches and traces see";

  // A value of the wrong kind is named by its field, never quoted.
  for (const char* bad : {R"(987654321)", R"(["s3cret-C"])", R"({"k": "s3cret-D"})"}) {
    // The number, the array and the object are all wrong for a string field, and each carries text
    // that is easy to search for in the message.
    WriteScene(std::string(R"({"name": "A", "components": [{"type": "BuilderProbe", "key": )") +
               bad + "}]}");
    try {
      Build();
      ADD_FAILURE() << bad << " loaded";
    } catch (const fw::DataError& e) {
      // The error still has to say where the bad value is, so the field name is given even though
      // the value is withheld.
      EXPECT_EQ(e.field(), "BuilderProbe.key");
      std::string what = e.what();
      EXPECT_EQ(what.find("987654321"), std::string::npos) << what;
      EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
    }
  }
}

// The arm's value shows the precedence: arm.json says 1, figure.json sets 2, and the scene sets 7
// for P1 only. P1 therefore ends with 7 and P2 with 2.
TEST_F(SceneBuilderTest, InstancesTemplatesWithOverrides) {
  // A template with internal references (from its root), a nested template,
  // and overrides from the outer file that win over the template's own.
  Write("prefabs/arm.json", R"({"name": "Arm", "components": [{"type": "BuilderOther",
      "value": 1}]})");
  // Inside a template, paths start at the template's root: an empty ref is the root itself and
  // "Hand" is its child. Neither mentions the instance's name, so they still work when the scene
  // renames the root to P1 or P2.
  Write("prefabs/figure.json", R"({"name": "Figure", "position": [9, 9, 9],
      "components": [{"type": "BuilderProbe", "target": {"ref": ""}, "anchor": {"ref": "Hand"},
                      "count": 1}],
      "children": [{"name": "Hand"},
                   {"template": "prefabs/arm.json", "set": {":BuilderOther.value": 2}}]})");
  // An override's reference is resolved from the file that writes it, so "P2" finds the scene's
  // second root, which comes later in the file. Override keys have the form Path:Type.field, and
  // an empty path means the instance's root.
  WriteScene(R"(
    {"template": "prefabs/figure.json", "name": "P1", "position": [1, 0, 0], "tag": "Player",
     "set": {":BuilderProbe.count": 5, ":BuilderProbe.peer": {"ref": "P2"},
             ":BuilderProbe.spring": {"damper": 3}, "Arm:BuilderOther.value": 7}},
    {"template": "prefabs/figure.json", "name": "P2", "active": false})");
  std::vector<fw::GameObject*> roots = Build();
  ASSERT_EQ(roots.size(), 2u);
  fw::GameObject& p1 = *roots[0];
  fw::GameObject& p2 = *roots[1];
  EXPECT_EQ(p1.name(), "P1");
  EXPECT_EQ(p1.tag(), "Player");
  EXPECT_EQ(p1.transform().localPosition(), fw::Vec3(1, 0, 0));
  // P2 gives no position, so it keeps the template's own, while P1 replaced it.
  EXPECT_EQ(p2.transform().localPosition(), fw::Vec3(9, 9, 9));
  EXPECT_FALSE(p2.activeSelf());

  BuilderProbe& a = ProbeOf(&p1);
  BuilderProbe& b = ProbeOf(&p2);
  EXPECT_EQ(a.target.get(), &p1) << "each instance's references stay inside it";
  EXPECT_EQ(b.target.get(), &p2);
  EXPECT_EQ(a.anchor.get(), p1.transform().Find("Hand"));
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(b.count, 1);
  // This reference crosses from one instance to the other, which only an override written in the
  // scene can do here.
  EXPECT_EQ(a.peer.get(), &b);
  EXPECT_EQ(a.spring.damper, 3);
  auto armValue = [](fw::GameObject& o) {
    return o.transform().Find("Arm")->gameObject().GetComponent<BuilderOther>()->value;
  };
  EXPECT_EQ(armValue(p1), 7);
  EXPECT_EQ(armValue(p2), 2);

  // The same template built directly, without a scene: no overrides apply, so it keeps its own
  // name and its reference to the root points at the new object.
  fw::Prefab figure = engine_->LoadPrefab("prefabs/figure.json");
  fw::GameObject& third = fw::BuildTemplate(*engine_, *figure.data());
  EXPECT_EQ(third.name(), "Figure");
  EXPECT_EQ(ProbeOf(&third).target.get(), &third);
  fw::EngineParts::Discard(*engine_, third);
}

// The check is about the path alone: the accepted files are not written by this test. In
// prefabs/../../x.json the first step up cancels prefabs and the second one leaves the folder, so
// a path may not end above the assets folder even if it starts inside.
TEST_F(SceneBuilderTest, RejectsPathsThatLeaveTheAssetsFolder) {
  struct Case {
    const char* path;
    const char* error;  // empty: accepted
  } cases[] = {
      {"audio/click.wav", ""},
      {"./prefabs/x.json", ""},
      {"", "empty asset path"},
      {"/etc/passwd", "must be relative"},
      {"..", "leaves the assets folder"},
      {"prefabs/../../x.json", "leaves the assets folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The accepted rows carry an empty error text, so its first character is the terminator and
    // the other branch runs.
    if (*c.error) {
      try {
        fw::AssetFilePath(assets_, c.path);
        ADD_FAILURE() << "accepted";
      } catch (const fw::DataError& e) {
        EXPECT_NE(e.message().find(c.error), std::string::npos) << e.what();
      }
    } else {
      // Path equality compares element by element without normalising, so the leading "./" has to
      // be kept in the result.
      EXPECT_EQ(fw::AssetFilePath(assets_, c.path), assets_ / c.path);
    }
  }
}

TEST_F(SceneBuilderTest, MissingAndBrokenScenesSayWhy) {
  try {
    fw::ReadSceneData(assets_, "Nope");
    ADD_FAILURE();
  } catch (const fw::DataError& e) {
    // The full path belongs in the message, so that someone who mistyped a scene name sees where
    // it was looked for.
    std::string file = (assets_ / "scenes/Nope.json").string();
    EXPECT_EQ(std::string(e.what()), "scene \"Nope\" not found (" + file + ")");
  }
  EXPECT_THROW(fw::ReadSceneData(assets_, "../secret"), fw::DataError);
  // The value is missing on the second line of the text, which is the line the parser's message
  // must report.
  Write("scenes/S.json", "{\"objects\": [\n  {\"name\": }\n]}");
  try {
    fw::ReadSceneData(assets_, "S");
    ADD_FAILURE();
  } catch (const fw::DataError& e) {
    EXPECT_EQ(e.file(), (assets_ / "scenes/S.json").string());
    EXPECT_NE(e.message().find("line 2, column"), std::string::npos) << e.what();
  }
}

// Every kind of bad data: one DataError naming file, object path and field;
// nothing built is left, live or detached.
TEST_F(SceneBuilderTest, EveryBadFileIsOneErrorAndLeavesNothing) {
  Write("prefabs/ok.json", R"({"name": "Ok", "components": [{"type": "BuilderProbe"}],
                              "children": [{"name": "Kid"}]})");
  Write("prefabs/broken.json", R"({"name": "Broken", "children": [{"name": "In",
      "components": [{"type": "BuilderProbe", "count": "x"}]}]})");
  // These two files instance each other, so reading either must stop when it meets a template that
  // is already being read.
  Write("prefabs/a.json", R"({"name": "A", "children": [{"template": "prefabs/b.json"}]})");
  Write("prefabs/b.json", R"({"name": "B", "children": [{"template": "prefabs/a.json"}]})");
  Write("postfx/odd.json", R"({"colorize": [1, 2, 3, 4], "tint": 1})");
  // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, so the range has to be checked
  // before narrowing.
  Write("postfx/wrapped.json", R"({"colorize": [4294967297, 0, 0, 0]})");
  const std::string scene = "scenes/S.json";
  struct Case {
    const char* objects;  // the scene's objects, after a good object "First"
    // For a fault inside a template this is the template's file, not the scene that instances it;
    // a bad override is charged to the scene, which wrote it.
    std::string file;     // asset path of the file named
    // Names from the root joined by slashes. An object without a name shows as ?, and an instance
    // whose template name is not known shows the template's path in brackets.
    const char* path;
    // A plain key for the object's own data, Type.field for a component's value, components[0]
    // when the type is missing, and the whole quoted key after "set" for an override.
    const char* field;
    const char* message;  // a part of the message
  } cases[] = {
      {R"({"name": "X", "colour": 1})", scene, "X", "colour", "unknown key"},
      {R"({"tag": "T"})", scene, "?", "name", "missing"},
      {R"({"name": "X", "active": 1})", scene, "X", "active", "true or false"},
      {R"({"name": "X", "children": {}})", scene, "X", "children", "expected an array"},
      {R"({"name": "X", "components": [{"count": 1}]})", scene, "X", "components[0]", "type"},
      {R"({"name": "X", "position": [1, 2]})", scene, "X", "position", "3 numbers"},
      {R"({"name": "X", "position": [0, "NaN", 0]})", scene, "X", "position",
       "not a finite number"},
      {R"({"name": "X", "components": [{"type": "Nope"}]})", scene, "X", "Nope",
       "unknown component type"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "nope": 1}]})", scene, "X",
       "BuilderProbe.nope", "unknown field"},
      {R"({"name": "X", "children": [{"name": "Y", "components": [{"type": "BuilderProbe",
          "count": 1.5}]}]})",
       scene, "X/Y", "BuilderProbe.count", "expected an integer"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "count": 3000000000}]})", scene,
       "X", "BuilderProbe.count", "out of range"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "id": 9223372036854775808}]})",
       scene, "X", "BuilderProbe.id", "out of range"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "id": 1e3}]})", scene, "X",
       "BuilderProbe.id", "64-bit integer"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "speed": "fast"}]})", scene, "X",
       "BuilderProbe.speed", "expected a number"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "speed": 1e300}]})", scene, "X",
       "BuilderProbe.speed", "out of range"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "speed": "Infinity"}]})", scene,
       "X", "BuilderProbe.speed", "not a finite number"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "mode": 3}]})", scene, "X",
       "BuilderProbe.mode", "not one of the values 0 to 2"},
      {R"({"name": "X", "components": [{"type": "Rigidbody", "mass": 0}]})", scene, "X",
       "Rigidbody.mass", "0 is out of range: expected above 0"},
      {R"({"name": "X", "components": [{"type": "Rigidbody", "constraints": 12345}]})", scene, "X",
       "Rigidbody.constraints", "not a combination of the flags 14"},
      {R"({"name": "X", "components": [{"type": "HingeJoint", "spring": {"damper": -1}}]})", scene,
       "X", "HingeJoint.spring", "-1 is out of range: expected at least 0"},
      // Shared settings files: an unknown key and an integer that wrapped into range.
      {R"({"name": "X", "components": [{"type": "PostProcessVolume",
          "profile": {"asset": "postfx/odd.json"}}]})",
       scene, "X", "PostProcessVolume.profile", "postfx/odd.json: unknown key \"tint\""},
      {R"({"name": "X", "components": [{"type": "PostProcessVolume",
          "profile": {"asset": "postfx/wrapped.json"}}]})",
       scene, "X", "PostProcessVolume.profile", "integers 0 to 255"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "flag": 1}]})", scene, "X",
       "BuilderProbe.flag", "true or false"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "tint": "#12345"}]})", scene, "X",
       "BuilderProbe.tint", "#rrggbb"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "tint": "#gg0000"}]})", scene, "X",
       "BuilderProbe.tint", "hex digit"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "spring": {"stiff": 1}}]})", scene,
       "X", "BuilderProbe.spring", "unknown field \"stiff\""},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "target": {"ref": "Gone"}}]})",
       scene, "X", "BuilderProbe.target", "no object at \"Gone\""},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "target": "First"}]})", scene, "X",
       "BuilderProbe.target", "expected {\"ref\""},
      {R"({"name": "X", "components": [{"type": "BuilderProbe", "target": {"ref": "First:T"}}]})",
       scene, "X", "BuilderProbe.target", "names no component"},
      {R"({"name": "X", "children": [{"name": "Y"}],
          "components": [{"type": "BuilderProbe", "peer": {"ref": "X/Y"}}]})",
       scene, "X", "BuilderProbe.peer", "no BuilderProbe on \"X/Y\""},
      {R"({"name": "X", "components": [{"type": "BuilderOther"},
          {"type": "BuilderProbe", "peer": {"ref": "X:BuilderOther"}}]})",
       scene, "X", "BuilderProbe.peer", "is not a BuilderProbe"},
      {R"({"name": "First"}, {"name": "X", "components": [{"type": "BuilderProbe",
          "target": {"ref": "First"}}]})",
       scene, "X", "BuilderProbe.target", "ambiguous"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe",
          "prefab": {"asset": "../up.json"}}]})",
       scene, "X", "BuilderProbe.prefab", "leaves the assets folder"},
      {R"({"name": "X", "components": [{"type": "BuilderProbe",
          "prefab": {"asset": "prefabs/none.json"}}]})",
       scene, "X", "BuilderProbe.prefab", "not found"},
      {R"({"template": "prefabs/none.json"})", scene, "[prefabs/none.json]", "template",
       "not found"},
      {R"({"template": "/abs.json"})", scene, "[/abs.json]", "template", "must be relative"},
      {R"({"template": "prefabs/ok.json", "children": []})", scene, "[prefabs/ok.json]", "children",
       "unknown key in a template instance"},
      {R"({"template": "prefabs/a.json", "name": "Loop"})", "prefabs/b.json", "B/[prefabs/a.json]",
       "template", "cycle: prefabs/a.json -> prefabs/b.json -> prefabs/a.json"},
      {R"({"template": "prefabs/broken.json"})", "prefabs/broken.json", "Broken/In",
       "BuilderProbe.count", "expected an integer"},
      {R"({"template": "prefabs/ok.json", "set": {"Kid:BuilderProbe.count": 1}})", scene, "Ok",
       "set \"Kid:BuilderProbe.count\"", "no BuilderProbe on \"Kid\""},
      {R"({"template": "prefabs/ok.json", "set": {"Arm:BuilderProbe.count": 1}})", scene, "Ok",
       "set \"Arm:BuilderProbe.count\"", "no object at \"Arm\""},
      {R"({"template": "prefabs/ok.json", "set": {":BuilderProbe.cnt": 1}})", scene, "Ok",
       "set \":BuilderProbe.cnt\"", "unknown field"},
      {R"({"template": "prefabs/ok.json", "set": {"BuilderProbe.count": 1}})", scene, "Ok",
       "set \"BuilderProbe.count\"", "Path:Type.field"},
      {R"({"template": "prefabs/ok.json", "name": "I", "set": {":BuilderProbe.count": true}})",
       scene, "I", "set \":BuilderProbe.count\"", "expected an integer"},
      {R"({"template": "prefabs/ok.json", "name": "I",
           "set": {":BuilderProbe.target": {"ref": "Kid"}}})",
       scene, "I", "set \":BuilderProbe.target\"", "no object at \"Kid\""},
  };
  // A live object from before the failing builds: cleaning up must not remove it, and nothing may
  // join it.
  fw::GameObject& keep = engine_->CreateObject("Keep");
  // The counter is shared by the whole process, so the check is against its value now and not
  // against zero.
  const int probesBefore = gLiveProbes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    // The good object comes first and carries a probe, so a build that fails on a later object has
    // something to clean up. It is also the target for the rows that refer to "First"; the row
    // that adds a second "First" makes that path ambiguous.
    WriteScene(R"({"name": "First", "components": [{"type": "BuilderProbe"}]}, )" +
               std::string(c.objects));
    try {
      Build();
      ADD_FAILURE() << "built";
    } catch (const fw::DataError& e) {
      EXPECT_EQ(e.file(), (assets_ / c.file).string()) << e.what();
      EXPECT_EQ(e.objectPath(), c.path) << e.what();
      EXPECT_EQ(e.field(), c.field) << e.what();
      // Only a part of the message is compared, so the wording around it can change without
      // breaking the table.
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
    // The roots show what is live; the probe count below also catches detached objects, which this
    // list does not contain.
    EXPECT_EQ(engine_->rootObjects(), std::vector<fw::GameObject*>{&keep});
    EXPECT_EQ(gLiveProbes, probesBefore) << "a half-built object survived";
  }
}

// Hostile shapes: each is one error naming the file, never a crash or a stack overflow.
TEST_F(SceneBuilderTest, DeepNestingAndHugeTextAreOneShortError) {
  // Writes the objects, builds them and returns the error text, checking on the way that the error
  // names the scene file. If the build succeeds the test is marked failed and the empty result
  // matches none of the expected texts.
  auto errorOf = [&](const std::string& objects) -> std::string {
    WriteScene(objects);
    try {
      Build();
    } catch (const fw::DataError& e) {
      EXPECT_EQ(e.file(), (assets_ / "scenes/S.json").string()) << e.what();
      return e.what();
    }
    ADD_FAILURE() << "built";
    return "";
  };
  // Objects nested 49 deep: the builder's limit, under the JSON one.
  std::string chain = R"({"name": "N"})";
  // Starts from one object and wraps it 48 times, giving 49 levels. In JSON that is 2 levels for
  // the scene, 49 objects and 48 arrays, 99 in all, so the reader's limit of 128 is not the one
  // that stops it.
  for (int i = 1; i < fw::kMaxObjectDepth + 1; ++i)
    chain = R"({"name": "N", "children": [)" + chain + "]}";
  EXPECT_THAT(errorOf(chain), ::testing::HasSubstr("objects nest deeper than 48 levels"));
  // Children 100,000 deep (deep enough to overflow the stack of a recursive parser):
  // stopped by the JSON reader before anything is built.
  std::string deep;
  // The brackets are never closed, which doesn't matter: the depth limit is reached long before
  // the end of the text.
  for (int i = 0; i < 100000; ++i) deep += R"({"name": "N", "children": [)";
  EXPECT_THAT(errorOf(deep), ::testing::HasSubstr("nests deeper than 128 levels"));
  // A number no double holds is the file's error, not the library's.
  EXPECT_THAT(errorOf(R"({"name": "X", "position": [1e999, 0, 0]})"),
              ::testing::HasSubstr("number overflow"));
  // What is echoed stays short, whatever the file holds.
  std::string longName(100000, 'x');
  // The unknown type name is 100,000 characters long, so the bound holds only if the echoed name
  // is cut.
  EXPECT_LT(errorOf(R"({"name": "X", "components": [{"type": ")" + longName + R"("}]})").size(),
            1000u);
  try {
    // Here the long text is the scene's name and not file content. Common file systems refuse a
    // file name of this length, and that too has to arrive as a short DataError.
    fw::ReadSceneData(assets_, longName);
    ADD_FAILURE();
  } catch (const fw::DataError& e) {
    EXPECT_LT(std::string(e.what()).size(), 1000u);
  }
}

// A template chain counts its levels where it is instanced; a template reused
// deeper than it was first read is checked again there.
TEST_F(SceneBuilderTest, TemplatesCountTowardsTheNestingLimit) {
  // Writes t0 to t29, where each file up to t28 has one child that instances the next and t29 is a
  // plain leaf. The doubled braces are fmt's escape for a single one.
  for (int i = 0; i < 30; ++i)
    Write(fmt::format("prefabs/t{}.json", i),
          i == 29
              ? R"({"name": "Leaf"})"
              : fmt::format(R"({{"name": "T", "children": [{{"template": "prefabs/t{}.json"}}]}})",
                            i + 1));
  WriteScene(R"({"template": "prefabs/t0.json"})");
  EXPECT_EQ(Build().size(), 1u);  // 30 levels
  std::string nest = R"({"template": "prefabs/t0.json"})";
  // Nineteen plain objects around the 30-level chain make 49 levels, one more than the limit of
  // 48.
  for (int i = 0; i < 19; ++i) nest = R"({"name": "N", "children": [)" + nest + "]}";
  // The first root uses t0 at the top, where it fits; the second meets the same template 19 levels
  // down, so having passed once must not excuse it.
  WriteScene(R"({"template": "prefabs/t0.json"}, )" + nest);  // 19 + 30 levels
  try {
    Build();
    ADD_FAILURE() << "built";
  } catch (const fw::DataError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("nest deeper than 48"));
  }
}

// The top level must be an object and may not hold an unknown key such as lights, but an empty
// list of objects is a valid scene with no roots.
TEST_F(SceneBuilderTest, SceneShapeIsChecked) {
  Write("scenes/S.json", R"({"objects": [], "lights": []})");
  EXPECT_THROW(fw::ReadSceneData(assets_, "S"), fw::DataError);
  Write("scenes/S.json", R"([{"name": "A"}])");
  EXPECT_THROW(fw::ReadSceneData(assets_, "S"), fw::DataError);
  Write("scenes/S.json", R"({"objects": []})");
  EXPECT_TRUE(Build().empty());
}

// Engines of one process share a reading of an unchanged scene or template;
// an edit of any file it came from (even one keeping the size), or its removal,
// is always seen by the next read.
TEST_F(SceneBuilderTest, ReadingsAreSharedOnlyWhileTheirFilesAreUnchanged) {
  Write("prefabs/arm.json", R"({"name": "Arm1"})");
  WriteScene(R"({"name": "A"}, {"template": "prefabs/arm.json"})");
  auto scene = fw::ReadSceneData(assets_, "S");
  auto arm = fw::ReadTemplateData(assets_, "prefabs/arm.json");
  // The returned pointers are compared, not the contents, so equality means that both calls gave
  // the same reading.
  EXPECT_EQ(fw::ReadSceneData(assets_, "S"), scene);
  EXPECT_EQ(fw::ReadTemplateData(assets_, "prefabs/arm.json"), arm);

  // Reads and builds again on every call; index 1 is the template instance, which follows the
  // plain object in the file.
  auto armName = [&] { return Build()[1]->name(); };
  // Arm1 and Arm2 have the same length, so the file's size cannot reveal the edit.
  Write("prefabs/arm.json", R"({"name": "Arm2"})");
  // The scene file itself has not changed; its reading is out of date because a template it
  // instances has.
  EXPECT_NE(fw::ReadSceneData(assets_, "S"), scene);
  EXPECT_EQ(armName(), "Arm2") << "a template the scene instances";
  EXPECT_EQ(fw::ReadTemplateData(assets_, "prefabs/arm.json")->object["name"], "Arm2");

  WriteScene(R"({"name": "B"}, {"template": "prefabs/arm.json"})");
  EXPECT_EQ(Build()[0]->name(), "B") << "the scene file itself";

  // With the template gone, the earlier readings may not be handed out again, neither the
  // template's own nor that of the scene built on it.
  std::filesystem::remove(assets_ / "prefabs/arm.json");
  EXPECT_THROW(fw::ReadSceneData(assets_, "S"), fw::DataError);
  EXPECT_THROW(fw::ReadTemplateData(assets_, "prefabs/arm.json"), fw::DataError);
}

}  // namespace
