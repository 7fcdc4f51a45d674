// Pickups in a level (what each type pays, who may collect, the spin), the star
// reveal's timing and the effects chooser.
#include <fmt/format.h>

#include <string>

#include "boot/register_components.h"
#include "economy/coin_manager.h"
#include "economy/economy_lab.h"
#include "economy/simple_collectible_script.h"
#include "economy/star_fx_controller.h"
#include "economy/vfx_controller.h"
#include "level/game_manager.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "test_support/wav_file.h"

namespace fw::testing {
namespace {

using Yarrow::CoinManager;

// Loads small scenes written as JSON into a fresh engine, runs whole frames and checks what
// pickups, the star reveal and the effects chooser did to objects, coins and the trace. Assets and
// scenes must be on disk and the stored prefs set before a scene loads, since components take
// their values from them as they start. The later fixtures build on one another: the chooser's
// scene extends the reveal's, and the tester row's scene extends the chooser's. Timing checks
// count in frames of 1/60 s and allow one frame of slack.
class CollectiblesTest : public EconomyLab {
 protected:
  void SetUp() override {
    EconomyLab::SetUp();
    // The base class registers the player and economy sets; the scene below also needs the game's
    // own components, so this has to run before any load.
    RegisterGameComponents(ComponentRegistry::Global());
    WriteToneWav(dir_.path() / "assets" / "audio" / "star.wav", 0.2);
    WriteAsset("prefabs/level.json", R"({"name": "Level", "children": [
        {"name": "Spawn", "tag": "SpawnZone"}, {"name": "Target", "tag": "LanZone"}]})");
    WriteAsset("prefabs/sparkle.json", R"({"name": "Sparkle"})");
  }

  // A game scene without gravity; `extra` objects are added at its end.
  void OpenGame(const std::string& extra) {
    // Without gravity a body stays where it was placed, inside the pickup's trigger. The text ends
    // in a comma, so `extra` must hold at least one object and must not start with a comma itself.
    // The wallet's 5 coins are the base for the coin counts in the tests.
    WriteScene("Game", R"(
      {"name": "World", "components": [{"type": "PhysicsSettings", "gravity": [0, 0, 0]}]},
      {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager"}]},
      {"name": "Wallet", "components": [{"type": "CoinManager", "initialCoins": 5}]},
      {"name": "GameManager", "components": [{"type": "GameManager",
          "Level": [{"asset": "prefabs/level.json"}], "MainPlayer": {"ref": "Stand-in"},
          "vcam2": {"ref": "ZoneCam"}, "vMainCam": {"ref": "PlayCam"},
          "GameOverUI": {"ref": "Over"}, "CrashText": {"ref": "Crash"},
          "currentText": {"ref": "LevelText"}, "Tutorial": {"ref": "Tutorial"}}]},
      {"name": "Stand-in"},
      {"name": "ZoneCam", "components": [{"type": "VirtualCamera"}]},
      {"name": "PlayCam", "components": [{"type": "VirtualCamera"}]},
      {"name": "Over"}, {"name": "Crash"}, {"name": "Tutorial"},
      {"name": "LevelText", "components": [{"type": "Text"}]}, )" +
                           extra);
    // Wiping comes between launch and load, so the wallet starts at its 5 initial coins even when
    // the case before ended on 15.
    Launch().prefs().DeleteAll();  // each case a fresh install
    Log::SetEnabled(true);
    engine_->LoadSceneNow("Game");
  }
  // `more` is spliced in after the last field, so when it is not empty it must start with a comma.
  // Doubled braces are fmt's escape for a single one.
  static std::string Pickup(int type, const std::string& more = "") {
    return fmt::format(R"({{"name": "Pickup", "position": [0, 1, 0], "components": [
        {{"type": "SphereCollider", "isTrigger": true, "radius": 0.5}},
        {{"type": "SimpleCollectibleScript", "CollectibleType": {}, "collectSound": {{"asset": "audio/star.wav"}},
          "collectEffect": {{"asset": "prefabs/sparkle.json"}}{}}}]}})",
                       type, more);
  }
  // Placed 0.2 above the pickup's centre while the radii add up to 0.6, so the two overlap from
  // the start and no movement is needed to set off the trigger.
  static std::string Body(const std::string& name, const std::string& tag) {
    return fmt::format(R"({{"name": "{}", "tag": "{}", "position": [0, 1.2, 0], "components": [
        {{"type": "Rigidbody"}}, {{"type": "SphereCollider", "radius": 0.1}}]}})",
                       name, tag);
  }

  int Stars() { return (*GameManager::instance)->Stars; }
  int Coins() { return CoinManager::Instance()->Coins(); }
  // Matches the whole message, not a part of it. The tests rely on a new launch starting with an
  // empty trace: three cases in a row each expect exactly one line.
  int Logged(const std::string& message) {
    int n = 0;
    for (const auto& l : Trace({"log"})) n += l["message"] == message;
    return n;
  }
};

// Type 1 takes the wallet from 5 to 15. Types 0, 3 and 5 leave it at 5 and log one line instead,
// but still give the star, the effect and the sound, and still remove the pickup.
TEST_F(CollectiblesTest, EveryTypeCountsAStarAndOnlyType1PaysTenCoins) {
  struct Case {
    int type;
    int coins;
    int noTypeLines;
  } cases[] = {{1, 15, 0}, {0, 5, 1}, {3, 5, 1}, {5, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    OpenGame(Pickup(c.type) + ", " + Body("Hips", "Player"));
    RunFrames(3);
    EXPECT_EQ(Stars(), 1);
    EXPECT_EQ(Coins(), c.coins);
    EXPECT_EQ(Logged("Do NoType Command"), c.noTypeLines);
    EXPECT_EQ(engine_->Find("Pickup"), nullptr);
    GameObject* sparkle = engine_->Find("Sparkle");
    ASSERT_NE(sparkle, nullptr);
    // The effect appears at the pickup's own position, y 1, not at the collecting body's y 1.2.
    EXPECT_EQ(sparkle->transform().position(), (Vec3{0, 1, 0}));
    int sounds = 0;
    // Reading with a default keeps a trace entry that has no clip field from throwing; it simply
    // does not count.
    for (const auto& l : Trace({"sound"})) sounds += l.value("clip", "") == "audio/star.wav";
    EXPECT_EQ(sounds, 1);
  }
}

// The crate sits exactly where the collecting body sits in the other tests, so the tag is the one
// thing that keeps it from collecting.
TEST_F(CollectiblesTest, OnlyObjectsTaggedPlayerCollect) {
  OpenGame(Pickup(1) + ", " + Body("Crate", "Untagged"));
  RunFrames(5);
  EXPECT_EQ(Stars(), 0);
  EXPECT_EQ(Coins(), 5);
  EXPECT_NE(engine_->Find("Pickup"), nullptr);
  EXPECT_EQ(engine_->Find("Sparkle"), nullptr);
}

// Both bodies overlap the trigger from the start. Paying once per body would give 2 stars and 25
// coins, so the pickup has to ignore the second entry even though it may not be gone yet.
TEST_F(CollectiblesTest, TwoPlayerPartsEnteringInOneStepCollectOnce) {
  OpenGame(Pickup(1) + ", " + Body("Hips", "Player") + ", " + Body("Head", "Player"));
  RunFrames(3);
  EXPECT_EQ(Stars(), 1);
  EXPECT_EQ(Coins(), 15);
}

TEST_F(CollectiblesTest, ASpinningPickupTurnsAboutTheWorldUpAxis) {
  OpenGame(Pickup(1, R"(, "rotate": true, "rotationSpeed": 90)"));
  GameObject& pickup = *engine_->Find("Pickup");
  pickup.transform().SetEulerAngles({30, 0, 0});  // tilted: the axis is still the world's up
  RunFrames(60);
  // Turning about the world's up axis keeps the height of the tilted up vector at cos 30, about
  // 0.866, while 60 frames at 90 degrees a second bring the yaw to 90.
  Vec3 up = pickup.transform().up();
  EXPECT_NEAR(up.y, std::cos(30 * mathf::kDeg2Rad), 1e-4);
  EXPECT_NEAR(pickup.transform().eulerAngles().y, 90, 0.01);
}

// ---- The star reveal ----

class StarRevealTest : public EconomyLab {
 protected:
  // Three star objects and a delay of 0.5 s set the timing the tests work out: star n is due at (n
  // + 1) * 0.5 s.
  void SetUp() override {
    EconomyLab::SetUp();
    WriteScene("Win", R"(
      {"name": "Star0"}, {"name": "Star1"}, {"name": "Star2"},
      {"name": "Reveal", "components": [{"type": "starFxController", "delay": 0.5,
          "starFX": [{"ref": "Star0"}, {"ref": "Star1"}, {"ref": "Star2"}]}]})");
  }
  // The count is stored before the scene loads because the reveal reads it on its first frame. The
  // reference belongs to the scene just loaded, so do not keep it across another call.
  starFxController& Open(int stars) {
    Launch().prefs().SetInt("Stars", stars);
    engine_->LoadSceneNow("Win");
    return *engine_->FindObjectOfType<starFxController>();
  }
  // Game time of the first frame after which `star` is shown, or -1 within 3 s.
  double ShownAt(const std::string& star) {
    // The clock is the engine's, not one started by this call. A second call goes on from where
    // the first stopped, so ask for the stars in the order they appear.
    while (engine_->time() < 3) {
      RunFrames(1);
      // Find gives null for an object that is in the scene but hidden, which is how the tests tell
      // a star not yet revealed from a shown one.
      if (engine_->Find(star)) return engine_->time();
    }
    return -1;
  }
};

// With two stars and a delay of 0.5 s, Star0 comes at 0.5, Star1 at 1.0 and the end flag at 1.5.
// The time limit in the loop turns a reveal that never ends into a failed check instead of a hang.
TEST_F(StarRevealTest, TwoStoredStarsShowOneEveryDelayAndTheRevealEndsOneDelayLater) {
  starFxController& reveal = Open(2);
  EXPECT_EQ(reveal.ea, 0);  // read when it starts
  RunFrames(1);
  EXPECT_EQ(reveal.ea, 2);
  EXPECT_EQ(engine_->Find("Star0"), nullptr);
  EXPECT_NEAR(ShownAt("Star0"), 0.5, 1 / 60.0 + 1e-6);
  EXPECT_NEAR(ShownAt("Star1"), 1.0, 1 / 60.0 + 1e-6);
  while (!reveal.isEnd && engine_->time() < 3) RunFrames(1);
  EXPECT_NEAR(engine_->time(), 1.5, 1 / 60.0 + 1e-6);
  // One more second, two further delays, shows that the third star stays hidden after the end and
  // is not merely late.
  RunFrames(60);
  EXPECT_EQ(engine_->Find("Star2"), nullptr);
}

TEST_F(StarRevealTest, NoStoredStarsShowNothingAndEndAfterOneDelay) {
  starFxController& reveal = Open(0);
  while (!reveal.isEnd && engine_->time() < 3) RunFrames(1);
  EXPECT_NEAR(engine_->time(), 0.5, 1 / 60.0 + 1e-6);
  for (const char* star : {"Star0", "Star1", "Star2"}) EXPECT_EQ(engine_->Find(star), nullptr);
}

// Five stored stars meet three objects: the extra two must be passed over without an error. The
// limit of 4 s leaves room for the end even if the reveal waits out all five, which would take 6 *
// 0.5 = 3 s.
TEST_F(StarRevealTest, MoreStarsThanObjectsShowAllOfThemAndTheDownKeyReplays) {
  starFxController& reveal = Open(5);
  while (!reveal.isEnd && engine_->time() < 4) RunFrames(1);
  EXPECT_TRUE(reveal.isEnd);
  for (const char* star : {"Star0", "Star1", "Star2"}) EXPECT_NE(engine_->Find(star), nullptr);
  EXPECT_TRUE(Trace({"error"}).empty());
  InputEvent key;
  key.kind = InputEvent::Kind::Key;
  key.target = "down";
  // The event waits in the queue until the next frame, which clears the end flag and hides the
  // stars again.
  engine_->input().Queue(key);
  RunFrames(1);
  EXPECT_FALSE(reveal.isEnd);
  EXPECT_EQ(engine_->Find("Star0"), nullptr);
}

TEST_F(StarRevealTest, ANegativeStoredCountEndsAtOnceWithoutShowingAStar) {
  starFxController& reveal = Open(-2);
  while (!reveal.isEnd && engine_->time() < 3) RunFrames(1);
  // A count of -2 runs just like a count of 0: the end flag still comes after one full delay, not
  // on the first frame.
  EXPECT_NEAR(engine_->time(), 0.5, 1 / 60.0 + 1e-6);
  EXPECT_EQ(engine_->Find("Star0"), nullptr);
}

// ---- The effects chooser ----

class EffectsChooserTest : public StarRevealTest {
 protected:
  // The base set-up has to run first, because it writes a scene named Win as well; writing kWin
  // last lets the inherited Open load the scene with the chooser.
  void SetUp() override {
    StarRevealTest::SetUp();
    for (const char* name : {"Bg1", "Bg2", "GoldBurst", "BlueBurst"})
      WriteAsset(fmt::format("prefabs/{}.json", name),
                 fmt::format(R"({{"name": "{}", "tag": "Effects", "position": [0, 2, 0]}})", name));
    WriteScene("Win", kWin);
  }
  // Style 0 holds one burst and style 1 holds two, with GoldBurst in both. The null in background
  // slot 0 is a valid choice meaning no background. Old is already tagged Effects, so a choice has
  // something to clear away.
  static constexpr const char* kWin = R"(
      {"name": "Star0"}, {"name": "Star1"}, {"name": "Star2"},
      {"name": "Reveal", "components": [{"type": "starFxController", "delay": 0.5,
          "starFX": [{"ref": "Star0"}, {"ref": "Star1"}, {"ref": "Star2"}]}]},
      {"name": "Old", "tag": "Effects"},
      {"name": "Chooser", "components": [{"type": "vfxController",
          "starFx01Templates": [{"asset": "prefabs/GoldBurst.json"}],
          "starFx02Templates": [{"asset": "prefabs/GoldBurst.json"}, {"asset": "prefabs/BlueBurst.json"}],
          "bgFxTemplates": [null, {"asset": "prefabs/Bg1.json"}, {"asset": "prefabs/Bg2.json"}],
          "currentLevel": 0, "currentBgFx": 2}]})";
  vfxController& Chooser() { return *engine_->FindObjectOfType<vfxController>(); }
  bool Has(const char* name) { return engine_->Find(name) != nullptr; }
};

// The scene asks for level 0 and background 2, yet the chooser reports 3 and 1 after its first
// frame: its own defaults replace the values from the scene.
TEST_F(EffectsChooserTest, StartsWithTheDefaultsAndSpawnsNothing) {
  Open(1);
  RunFrames(1);
  vfxController& c = Chooser();
  EXPECT_EQ(c.currentStarImage, 0);
  EXPECT_EQ(c.currentStarFx, 0);
  EXPECT_EQ(c.currentLevel, 3);
  EXPECT_EQ(c.currentBgFx, 1);
  EXPECT_FALSE(Has("Bg1"));
  EXPECT_FALSE(Has("GoldBurst"));
}

// A choice clears the tagged effects, then spawns the current background and burst and hands the
// level to the reveal. Style 1 with effect 1 gives BlueBurst beside Bg1 and a count of 3. Style 7
// has no list, so the background still appears but the reveal keeps its stored count of 1.
TEST_F(EffectsChooserTest, ChoicesReplaceTheEffectsAndSetTheRevealCount) {
  struct Case {
    const char* why;
    void (vfxController::*op)(int32_t);
    int value;
    bool bg1, gold, blue;
    int ea;  // the reveal's count afterwards (stored "Stars" is 1)
  } cases[] = {
      {"a style of two", &vfxController::ChangedStarFX, 1, true, false, true, 3},
      {"the level count", &vfxController::ChangedLevel, 2, true, true, false, 2},
      {"no background", &vfxController::ChangedBgFx, 0, false, true, false, 3},
      {"no such style", &vfxController::ChangedStarImage, 7, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    starFxController& reveal = Open(1);
    RunFrames(1);
    vfxController& chooser = Chooser();
    // Set directly on the field, so that the call under test is the first to spawn anything.
    // Effect 1 exists in style 1 but not in style 0.
    chooser.currentStarImage = c.op == &vfxController::ChangedStarFX ? 1 : 0;
    (chooser.*c.op)(c.value);
    RunFrames(1);  // the replaced effects are removed at the end of the frame
    EXPECT_FALSE(Has("Old"));
    EXPECT_EQ(chooser.DesStarFxObjs.size(), 1u);
    EXPECT_EQ(Has("Bg1"), c.bg1);
    EXPECT_EQ(Has("GoldBurst"), c.gold);
    EXPECT_EQ(Has("BlueBurst"), c.blue);
    if (c.gold) {
      EXPECT_EQ(engine_->Find("GoldBurst")->transform().position(), (Vec3{0, 2, 0}));
    }
    EXPECT_EQ(reveal.ea, c.ea);
  }
}

TEST_F(EffectsChooserTest, AnIndexPastAnArrayIsASceneError) {
  Open(1);
  RunFrames(1);
  // The three background slots are 0 to 2, so 3 is the first index past the end. Slot 0 being null
  // is no error, as the case without a background shows.
  EXPECT_THROW(Chooser().ChangedBgFx(3), SceneError);
  EXPECT_THROW(Chooser().ChangedStarFX(1), SceneError);  // style 0 holds one
}

// ---- The win screen's tester row ----

class EffectsTesterTest : public EffectsChooserTest {
 protected:
  void SetUp() override {
    EffectsChooserTest::SetUp();
    std::string buttons;
    // Naming std::pair in the first entry fixes the element type of the list; the bare braces
    // after it then convert to that type.
    for (auto [name, step] : {std::pair{"Img", "StepStarImage"},
                              {"Fx", "StepStarFX"},
                              {"Lv", "StepLevel"},
                              {"Bg", "StepBgFx"}})
      buttons +=
          fmt::format(R"({}{{"name": "{}", "components": [{{"type": "Text"}}, {{"type": "Button",
          "onClick": [{{"target": {{"ref": "Row:EffectsTester"}}, "method": "{}"}}]}}]}})",
                      buttons.empty() ? "" : ", ", name, step);
    // kWin ends without a comma, so the row brings its own. The button names serve twice, as paths
    // for the labels here and as the names that Step clicks.
    WriteScene("Tester", std::string(kWin) + R"(, {"name": "Row", "components": [
        {"type": "EffectsTester", "chooser": {"ref": "Chooser"}, "starImageLabel": {"ref": "Row/Img:Text"},
         "starFxLabel": {"ref": "Row/Fx:Text"}, "levelLabel": {"ref": "Row/Lv:Text"},
         "bgFxLabel": {"ref": "Row/Bg:Text"}}], "children": [)" +
                             buttons + "]}");
  }
  // This hides the inherited Open(int), so a count can't be passed here. The build flag goes into
  // the configuration before the engine is made, and one frame runs so that the labels are filled
  // in.
  void Open(bool developmentBuild) {
    EngineConfig c = Config();
    c.developmentBuild = developmentBuild;
    NewEngine(c);
    engine_->prefs().SetInt("Stars", 1);
    engine_->LoadSceneNow("Tester");
    RunFrames(1);
  }
  // Clicks the row's button and returns the four labels once the frame has ended.
  std::string Step(const char* button) {
    engine_->Find(std::string("Row/") + button)->GetComponent<Button>()->Click();
    RunFrames(1);
    return Labels();
  }
  std::string Labels() {
    std::string all;
    for (const char* b : {"Img", "Fx", "Lv", "Bg"})
      all += (all.empty() ? "" : ", ") +
             engine_->Find(std::string("Row/") + b)->GetComponent<Text>()->text;
    return all;
  }
  // Keeps the order in which the tag search returns objects, so the expected strings depend on the
  // background coming before the burst.
  std::string Effects() {
    std::string all;
    for (GameObject* o : engine_->FindGameObjectsWithTag("Effects"))
      all += (all.empty() ? "" : " ") + o->name();
    return all;
  }
};

TEST_F(EffectsTesterTest, EachButtonStepsOneValueToTheNextThatHasSomethingToShow) {
  Open(true);
  EXPECT_EQ(Labels(), "IMG 0, FX 0, LV 3, BG 1");
  EXPECT_EQ(Effects(), "Old");  // nothing spawned until a step
  struct Case {
    const char* button;
    const char* labels;
    const char* effects;
  } cases[] = {
      {"Img", "IMG 1, FX 0, LV 3, BG 1", "Bg1 GoldBurst"},
      {"Fx", "IMG 1, FX 1, LV 3, BG 1", "Bg1 BlueBurst"},
      // Styles 2 to 4 hold nothing: back to style 0, whose one effect is the first.
      {"Img", "IMG 0, FX 0, LV 3, BG 1", "Bg1 GoldBurst"},
      {"Fx", "IMG 0, FX 0, LV 3, BG 1", "Bg1 GoldBurst"},
      {"Bg", "IMG 0, FX 0, LV 3, BG 2", "Bg2 GoldBurst"},
      {"Bg", "IMG 0, FX 0, LV 3, BG 0", "GoldBurst"},
      {"Lv", "IMG 0, FX 0, LV 0, BG 0", "GoldBurst"},
      {"Lv", "IMG 0, FX 0, LV 1, BG 0", "GoldBurst"},
  };
  // The steps share one engine and build on each other, so their order matters. Going from style 1
  // back to 0 also puts the effect index back from 1 to 0, and the level wraps from 3 to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    EXPECT_EQ(Step(c.button), c.labels);
    EXPECT_EQ(Effects(), c.effects);
  }
  EXPECT_TRUE(Trace({"error"}).empty());
}

TEST_F(EffectsTesterTest, TheLevelStepReplaysTheRevealWithTheNewCount) {
  Open(true);
  starFxController& reveal = *engine_->FindObjectOfType<starFxController>();
  // One star ends the reveal after two delays, 1 s, so 2 s is ample. The flag must be set first,
  // or its being clear after the step would prove nothing.
  RunFrames(120);  // the stored one star shown, the reveal over
  ASSERT_TRUE(reveal.isEnd);
  Step("Lv");  // 3 stars on to 0
  EXPECT_EQ(reveal.ea, 0);
  EXPECT_FALSE(reveal.isEnd);
  EXPECT_EQ(engine_->Find("Star0"), nullptr);
}

TEST_F(EffectsTesterTest, ReleaseBuildsHideTheRow) {
  Open(false);
  // Find passes over hidden objects, and a child of a hidden parent counts as hidden, so neither
  // path may resolve.
  EXPECT_EQ(engine_->Find("Row"), nullptr);
  EXPECT_EQ(engine_->Find("Row/Img"), nullptr);
  EXPECT_TRUE(Trace({"error"}).empty());
}

}  // namespace
}  // namespace fw::testing
