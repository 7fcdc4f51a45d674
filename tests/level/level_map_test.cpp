// The level map: buttons painted from the stored progress (first launch, some
// progress, out-of-range values), the reset of "SelectedLevel", taps through the
// camera ray, the optional progress override, and the shipped map's buttons
// against the game scene's level list.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "level/level_manager.h"
#include "level/level_select.h"
#include "level/screen_lab.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/physics/collider.h"
#include "platform/prefs.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/text.h"

namespace {

using nlohmann::json;

// The map tests run a small LevelSelector scene that the fixture writes as JSON: Launch starts it
// with chosen prefs, a first frame lets the map paint itself, and queued pointer events then play
// the fingers. Results are read from the scene's components, the prefs and the trace. The scene
// text and the expected values are written separately but must agree on button positions, child
// order and colours, so a change to one needs the same change in the other. The last test leaves
// this scene aside and checks the shipped assets.
constexpr int kButtons = 5;
// Equals the Face colour written by Button, because a locked button is expected to keep the colour
// it has in the scene.
constexpr fw::Color kLockedFace{0.4f, 0.4f, 0.4f, 1};
constexpr fw::Color kOrange{1, 0.6858637f, 0, 1};
// The Player's position in the scene text; the marker is expected to be still here when the stored
// level has no button.
constexpr fw::Vec3 kMarkerStart{0, 5, 0};

// The order of the children matters, since the tests reach Lock as child 1 and Number as child 2.
// Number starts inactive with "?", so an unpainted label can be told from a painted one. Centres
// lie 2 apart, from x = -4 for button 0 to x = 4 for button 4, and the 1.5 wide boxes leave gaps
// of 0.5. Doubled braces are fmt's escape for single ones.
std::string Button(int i) {
  return fmt::format(R"({{"name": "{0}", "tag": "Levelbutton", "position": [{1}, 0, 0],
      "components": [{{"type": "BoxCollider", "size": [1.5, 1.5, 0.2]}}, {{"type": "LevelSelect"}}],
      "children": [
        {{"name": "Face", "components": [{{"type": "SpriteRenderer", "color": [0.4, 0.4, 0.4]}}]}},
        {{"name": "Lock"}},
        {{"name": "Number", "active": false, "components": [{{"type": "TextMesh", "text": "?"}}]}}]}})",
                     i, -4 + 2 * i);
}

class LevelMapTest : public fw::testing::ScreenLab {
 protected:
  void SetUp() override {
    ScreenLab::SetUp();
    std::string buttons, refs;
    for (int i = 0; i < kButtons; ++i) {
      buttons += ", " + Button(i);
      // refs fills a JSON array of its own, so its first entry has no comma; each entry of buttons
      // follows the Map object and so begins with one.
      refs += fmt::format(R"({}{{"ref": "{}"}})", i ? ", " : "", i);
    }
    // Rock has a collider but no "Levelbutton" tag, which gives the tests something a ray can hit
    // that is not a button.
    WriteScene("LevelSelector",
               fmt::format(R"({{"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
          "components": [{{"type": "Camera"}}]}},
        {{"name": "Canvas", "components": [{{"type": "Canvas"}}],
         "children": [{{"name": "Level", "components": [{{"type": "Text"}}]}}]}},
        {{"name": "Player", "position": [0, 5, 0]}},
        {{"name": "Rock", "position": [0, -3, 0], "components": [{{"type": "BoxCollider"}}]}},
        {{"name": "Map", "components": [{{"type": "LevelManager",
          "CurrentLevelText": {{"ref": "Canvas/Level"}}, "Player": {{"ref": "Player"}},
          "Levels": [{}]}}]}}{})",
                           refs, buttons));
    // Game and Shop need just one object each: the tests check that they were opened, not what
    // they hold.
    WriteScene("Game", R"({"name": "X"})");
    WriteScene("Shop", R"({"name": "X"})");
  }
  // Throws on a missing object instead of returning null, so a wrong path fails the test with the
  // path in its message.
  fw::GameObject& Obj(const std::string& path) {
    fw::GameObject* o = engine_->Find(path);
    if (!o) throw std::runtime_error("no active object " + path);
    return *o;
  }
  // Found by index, active or not.
  fw::GameObject& Child(const std::string& button, int index) {
    // Obj finds active objects only, and a painted button has either its Lock or its Number
    // switched off, so these cannot be looked up by path. The button itself must be active.
    return Obj(button).transform().GetChild(index)->gameObject();
  }

  // A touch that begins at `world`'s screen point and lifts the next frame.
  void Tap(fw::Vec3 world) {
    Press(world, 0);
    RunFrames(1);
    Lift(0);
    // This frame also carries out the scene change a selecting tap asked for, so the new scene is
    // in the trace when Tap returns.
    RunFrames(1);
  }
  // Only queues the event; nothing reacts until the next RunFrames. The screen point is worked out
  // at once, so a scene with a main camera must already be running.
  void Press(fw::Vec3 world, int finger) {
    fw::InputEvent e;
    e.kind = fw::InputEvent::Kind::PointerDown;
    e.position = ScreenPoint(world);
    e.pointerId = finger;
    engine_->input().Queue(e);
  }
  // `finger` must be the id given to Press, as it is what ties the release to its touch.
  void Lift(int finger) {
    fw::InputEvent e;
    e.kind = fw::InputEvent::Kind::PointerUp;
    e.pointerId = finger;
    engine_->input().Queue(e);
  }
  fw::Vec2 ScreenPoint(fw::Vec3 world) {
    fw::Vec3 p = fw::Camera::RequireMain().WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  // Repeats the position formula in Button: At(0) is x = -4, At(2) is x = 0 and At(4) is x = 4.
  static fw::Vec3 At(int button) { return {-4.0f + 2 * button, 0, 0}; }
  // Above the buttons, whose boxes end at y = 0.75, and well away from Rock at y = -3, so the ray
  // meets no collider.
  static constexpr fw::Vec3 kNowhere{0, 3, 0};

  // The exact comparisons in the looping tests rely on the trace holding only what happened since
  // the latest Launch.
  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    for (const json& l : Trace({"log"})) out.push_back(l["message"]);
    return out;
  }
};

TEST_F(LevelMapTest, PaintsTheButtonsUpToTheStoredLevel) {
  // A stored level L unlocks buttons 0 to L: 3 unlocks four and leaves button 4 locked, -2 unlocks
  // none, and 9 unlocks all five. The marker moves only when a button with index L exists, so it
  // stays put for -2 and 9.
  struct Case {
    const char* name;
    std::map<std::string, int> prefs;
    const char* label;
    int unlockedUpTo;  // buttons 0..unlockedUpTo are unlocked (-1: none)
    bool markerMoves;
  } cases[] = {
      {"first launch", {}, "0", 0, true},
      {"level 3", {{"Level", 3}}, "3", 3, true},
      {"negative", {{"Level", -2}}, "-2", -1, false},
      {"past the last button", {{"Level", 9}}, "9", kButtons - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> prefs = c.prefs;
    prefs["SelectedLevel"] = 4;  // a left-over selection, reset by opening the map
    Launch("LevelSelector", prefs);
    RunFrames(1);
    EXPECT_EQ(Get<fw::Text>("Canvas/Level").text, c.label);
    // The fallback -1 tells a key that was reset to 0 from one that is missing.
    EXPECT_EQ(fw::Prefs::GetInt("SelectedLevel", -1), 0);
    for (int i = 0; i < kButtons; ++i) {
      SCOPED_TRACE(i);
      std::string b = std::to_string(i);
      // With unlockedUpTo at -1 this is false even for button 0, so the whole row must be locked.
      bool unlocked = i <= c.unlockedUpTo;
      EXPECT_EQ(Get<LevelSelect>(b).locked, !unlocked);
      EXPECT_EQ(Get<fw::SpriteRenderer>(b + "/Face").color, unlocked ? kOrange : kLockedFace);
      EXPECT_EQ(Child(b, 1).activeSelf(), !unlocked);
      fw::GameObject& number = Child(b, 2);
      EXPECT_EQ(number.activeSelf(), unlocked);
      EXPECT_EQ(number.GetComponent<fw::TextMesh>()->text, unlocked ? b : "?");
    }
    fw::Vec3 marker = Obj("Player").transform().position();
    // A moved marker stands on the button of the stored level: for level 3 that is x = 2, y = 0.
    // Its z is not compared.
    fw::Vec3 want = c.markerMoves ? At(c.unlockedUpTo) : kMarkerStart;
    EXPECT_EQ(marker.x, want.x);
    EXPECT_EQ(marker.y, want.y);
  }
}

TEST_F(LevelMapTest, TapOnAnUnlockedButtonStoresItAndOpensTheGame) {
  Launch("LevelSelector", {{"Level", 3}});
  RunFrames(1);
  Tap(At(2));
  EXPECT_EQ(fw::Prefs::GetInt("SelectedLevel"), 2);
  EXPECT_EQ(Scenes(), (std::vector<std::string>{"LevelSelector", "Game"}));
  // The first line names the object that was hit, the second is the button's locked flag; an
  // untagged object gives only the first.
  EXPECT_EQ(Logs(), (std::vector<std::string>{"Something Hit   Level2", "False"}));
}

TEST_F(LevelMapTest, AClickShorterThanAFrameSelectsToo) {
  // A quick mouse click, and a finger that slides a little as it lands: both
  // come down and change within one frame, and the touch still begins there.
  for (bool lift : {true, false}) {
    SCOPED_TRACE(lift ? "press and lift" : "press and slide");
    Launch("LevelSelector", {{"Level", 3}});
    RunFrames(1);
    Press(At(2), 0);
    fw::InputEvent then;
    then.kind = lift ? fw::InputEvent::Kind::PointerUp : fw::InputEvent::Kind::PointerMove;
    // A slide of 0.1 stays on button 2, whose box reaches from x = -0.75 to 0.75.
    then.position = ScreenPoint(At(2) + fw::Vec3{0.1f, 0, 0});
    engine_->input().Queue(then);
    RunFrames(2);  // the scene opens the frame after the tap
    EXPECT_EQ(Scenes(), (std::vector<std::string>{"LevelSelector", "Game"}));
    EXPECT_EQ(fw::Prefs::GetInt("SelectedLevel"), 2);
  }
}

TEST_F(LevelMapTest, TapsThatSelectNothing) {
  struct Case {
    const char* name;
    fw::Vec3 at;
    std::vector<std::string> logs;
  } cases[] = {
      {"locked button", At(4), {"Something Hit   Level4", "True"}},
      {"untagged object", {0, -3, 0}, {"Something Hit   LevelRock"}},
      {"nothing hit", kNowhere, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch("LevelSelector", {{"Level", 3}});
    RunFrames(1);
    Tap(c.at);
    // One frame more than Tap needs, so a scene change requested by mistake would have opened
    // before the checks.
    RunFrames(1);
    EXPECT_EQ(Logs(), c.logs);
    EXPECT_EQ(Scenes().back(), "LevelSelector");
    EXPECT_EQ(fw::Prefs::GetInt("SelectedLevel", -1), 0);
  }
}

TEST_F(LevelMapTest, UnlockedButtonWhoseNameIsNoNumberSelectsNothing) {
  Launch("LevelSelector", {{"Level", 3}});
  RunFrames(1);
  // Renamed after the map has painted, so the button is already unlocked and passes the lock
  // check; only its name can stop the selection.
  Obj("1").SetName("one");
  Tap(At(1));
  RunFrames(1);
  EXPECT_EQ(Logs(), (std::vector<std::string>{"Something Hit   Levelone", "False"}));
  EXPECT_EQ(Scenes().back(), "LevelSelector");
  EXPECT_EQ(fw::Prefs::GetInt("SelectedLevel", -1), 0);
}

// The three parts share one launch, so the first two must lift their fingers and leave the map
// open for the next. The last one opens the game and has to stay last.
TEST_F(LevelMapTest, OnlyTheFrameInWhichTheFirstTouchBeginsCounts) {
  // A finger that lands beside the buttons and slides onto one.
  Launch("LevelSelector", {{"Level", 3}});
  RunFrames(1);
  Press(kNowhere, 0);
  RunFrames(1);
  fw::InputEvent move;
  move.kind = fw::InputEvent::Kind::PointerMove;
  move.position = ScreenPoint(At(1));
  engine_->input().Queue(move);
  RunFrames(1);
  Lift(0);
  RunFrames(2);
  EXPECT_EQ(Scenes().back(), "LevelSelector");

  // Two fingers at once: the second one's button is not examined.
  Press(kNowhere, 0);
  Press(At(1), 1);
  RunFrames(1);
  Lift(0);
  Lift(1);
  RunFrames(2);
  EXPECT_EQ(Scenes().back(), "LevelSelector");

  // The same two the other way round select the first finger's button.
  Press(At(1), 0);
  Press(kNowhere, 1);
  // No lift is needed, since the selection is made when the touch begins; the second frame opens
  // the scene.
  RunFrames(2);
  EXPECT_EQ(fw::Prefs::GetInt("SelectedLevel"), 1);
  EXPECT_EQ(Scenes().back(), "Game");
}

TEST_F(LevelMapTest, PrefHandleOverwritesTheStoredLevelWhenItStarts) {
  WriteScene("Tester",
             R"({"name": "Pref", "components": [{"type": "PrefHandle", "LevelNum": 4}]})");
  Launch("Tester", {{"Level", 1}});
  RunFrames(1);
  EXPECT_EQ(fw::Prefs::GetInt("Level"), 4);
}

TEST_F(LevelMapTest, OpenShopLoadsTheShop) {
  Launch("LevelSelector");
  RunFrames(1);
  Get<LevelManager>("Map").OpenShop();
  RunFrames(1);
  EXPECT_EQ(Scenes().back(), "Shop");
}

// The shipped map has one well-formed button for every level of the game scene.
class ShippedLevelMap : public fw::testing::EngineLab {};

TEST_F(ShippedLevelMap, HasOneButtonPerLevelOfTheGameScene) {
  // The component types have to be registered before the scene that names them is loaded.
  RegisterPlatformComponents(fw::ComponentRegistry::Global());
  RegisterGameComponents(fw::ComponentRegistry::Global());
  json game = json::parse(std::ifstream(std::string(FW_SOURCE_ASSETS) + "/scenes/Game.json"));
  // Counted from the raw JSON, so the game scene itself is never started. It stays 0 if no
  // GameManager is found, and the assertion below then stops the test before an empty map could
  // match.
  size_t levels = 0;
  for (const json& o : game["objects"])
    for (const json& c : o.value("components", json::array()))
      if (c["type"] == "GameManager") levels = c["Level"].size();
  ASSERT_GT(levels, 0u);

  assets_ = FW_SOURCE_ASSETS;
  fw::Engine& engine = NewEngine();
  engine.LoadSceneNow("LevelSelector");
  LevelManager* map = engine.FindObjectOfType<LevelManager>();
  ASSERT_NE(map, nullptr);
  // An assertion, not an expectation, because the loop below indexes Levels up to this count.
  ASSERT_EQ(map->Levels.size(), levels);
  EXPECT_TRUE(map->Player);
  std::set<std::string> names;
  for (size_t i = 0; i < levels; ++i) {
    SCOPED_TRACE(i);
    fw::GameObject& b = *map->Levels[i];
    // A tapped button's name becomes the selected level, so a name that differs from its index
    // would open another level.
    EXPECT_EQ(b.name(), std::to_string(i));
    EXPECT_EQ(b.tag(), "Levelbutton");
    EXPECT_NE(b.GetComponent<fw::Collider>(), nullptr);
    EXPECT_NE(b.GetComponent<LevelSelect>(), nullptr);
    // Guards the child lookups below, which use the same order as Button: face at 0, number at 2.
    ASSERT_GE(b.transform().childCount(), 3);
    EXPECT_NE(b.transform().GetChild(0)->gameObject().GetComponent<fw::SpriteRenderer>(), nullptr);
    EXPECT_NE(b.transform().GetChild(2)->gameObject().GetComponent<fw::TextMesh>(), nullptr);
    EXPECT_EQ(engine.Find(b.name()), &b);  // unique, so scripts can tap it by name
  }
}

}  // namespace
