// The shipped character templates: at least six, with distinct names that are
// no other stored key, and, in every character list, the first free and as many
// heads and bodies on the figure as there are characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "economy/character.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/render/mesh_renderer.h"
#include "test_support/engine_lab.h"

// Declared at global scope because inside fw::testing this would name a different function. A
// mismatch in the parameter type would show up only when linking.
void RegisterEconomyComponents(fw::ComponentRegistry& r);

namespace fw::testing {
namespace {

const std::filesystem::path kAssets = FW_SOURCE_ASSETS;

class CharacterTemplatesTest : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    // The component types and the asset folder are set before NewEngine, so the engine starts with
    // both and can build the shipped templates.
    RegisterEconomyComponents(ComponentRegistry::Global());
    assets_ = kAssets;
    NewEngine();
  }
  Character& Make(const std::string& assetPath) {
    GameObject& o = engine_->Instantiate(engine_->LoadPrefab(assetPath));
    Character* c = o.GetComponent<Character>();
    // Throwing with the path makes the failure name the template, where returning a null reference
    // would be undefined.
    if (!c) throw std::runtime_error(assetPath + " has no Character");
    return *c;
  }
  // Every component of `type` in the shipped scenes and templates, as written.
  static std::vector<nlohmann::json> ShippedComponents(const std::string& type) {
    std::vector<nlohmann::json> out;
    // A std::function lets the lambda call itself for the children at any depth. Missing
    // "components" or "children" count as empty, but each component must have a "type", since
    // looking up an absent key in a const json object is undefined.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
      for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c["type"] == type) out.push_back(c);
      for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    for (const auto& f : std::filesystem::recursive_directory_iterator(kAssets)) {
      if (f.path().extension() != ".json") continue;
      nlohmann::json file = nlohmann::json::parse(std::ifstream(f.path()));
      // A scene keeps its objects in a list, while a template is itself one object. Any other
      // top-level shape, such as a bare array, would make value() throw.
      if (file.contains("objects"))
        for (const auto& o : file["objects"]) walk(o);
      else
        walk(file);
    }
    return out;
  }
};

TEST_F(CharacterTemplatesTest, NamesAreDistinctStoredKeysOfTheirOwn) {
  // A character's name is the key of its unlock flag, so sharing a key would mix two meanings. A
  // character called CURRENT_CHARACTER, for example, would count as bought whenever index 1 was
  // the chosen one.
  const std::set<std::string> otherKeys = {"Level",          "SelectedLevel",     "Stars",
                                           "IsFirstInGame",  "CURRENT_CHARACTER", "Fennwick_COINS",
                                           "MutePreference", "MusicPreference",   "PlaytimeGA"};
  std::set<std::string> names;
  int count = 0;
  for (const auto& f : std::filesystem::directory_iterator(kAssets / "prefabs/characters")) {
    std::string path = "prefabs/characters/" + f.path().filename().string();
    SCOPED_TRACE(path);
    Character& c = Make(path);
    ++count;
    // Names are upper-cased when the object is made, so two templates that differ only in case
    // also collide here.
    EXPECT_TRUE(names.insert(c.characterName).second) << c.characterName;
    EXPECT_FALSE(otherKeys.contains(c.characterName));
    EXPECT_GE(c.price, 0);
    EXPECT_EQ(c.isFree, c.price == 0);
    // The shop tints the figure it sells through the root's renderer.
    EXPECT_NE(c.GetComponent<MeshRenderer>(), nullptr);
  }
  // Keeps the test from passing on a folder with few or no templates, where the loop would check
  // little or nothing.
  EXPECT_GE(count, 6);
}

TEST_F(CharacterTemplatesTest, EveryCharacterListStartsFreeAndMatchesTheFiguresDress) {
  std::vector<nlohmann::json> managers = ShippedComponents("CharacterManager");
  // Without this, an empty result would skip the loop below and the test would pass unchecked.
  ASSERT_FALSE(managers.empty()) << "no shipped scene or template holds a CharacterManager";
  nlohmann::json figure = nlohmann::json::parse(std::ifstream(kAssets / "prefabs/figure.json"));
  nlohmann::json dress;
  // Looks only at the figure's root object, so a PlayerControl on a child would not be found.
  for (const auto& c : figure["components"])
    if (c["type"] == "PlayerControl") dress = c;
  ASSERT_FALSE(dress.is_null()) << "the figure has no PlayerControl";
  for (const nlohmann::json& m : managers) {
    const nlohmann::json& list = m["characters"];
    // Stops here on a short list, which also makes the access to the first entry below valid.
    ASSERT_GE(list.size(), 6u);
    // Index 0 is what CharacterManager returns when nothing is stored, so a new player starts with
    // this character and must not have to buy it.
    EXPECT_TRUE(Make(list[0]["asset"]).isFree);
    EXPECT_EQ(dress["PlayersHead"].size(), list.size());
    EXPECT_EQ(dress["PlayersBody"].size(), list.size());
  }
}

}  // namespace
}  // namespace fw::testing
