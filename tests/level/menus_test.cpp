// The screens around the levels: splash timer, menu and win screen start-up,
// their buttons' scene changes, the sound switch, the play button's sprite
// changer, the coin label and the press forwarder on 3D objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/coin_manager.h"
#include "economy/sound_manager.h"
#include "level/color_changer.h"
#include "level/event_on_click_behavior.h"
#include "level/game_win_scene.h"
#include "level/menu_manager.h"
#include "level/screen_lab.h"
#include "platform/audio/audio_source.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

using nlohmann::json;

// Small scenes written as JSON are launched with chosen prefs, and the methods behind the buttons
// are called directly on their components. A scene change shows only after a further frame, so the
// tests run one before they read the trace, while label texts and mute state are read straight
// after the call. Scenes must be written before Launch, and a test that needs other menu fields
// writes Menu again first. The sprite changer has a fixture of its own because its sprites must
// exist as image files.
class MenusTest : public fw::testing::ScreenLab {
 protected:
  void SetUp() override {
    ScreenLab::SetUp();
    for (const char* name : {"LevelSelector", "Game", "Shop"}) WriteScene(name, R"({"name": "X"})");
    WriteMenu();
  }
  // extraFields is pasted behind the last field of the MenuManager object, so it must begin with a
  // comma, as in `, "Debug": true`; left empty, the JSON stays valid. A second call replaces the
  // scene that SetUp wrote.
  void WriteMenu(const std::string& extraFields = "") {
    WriteScene("Menu", SoundObject() + R"(, {"name": "Menu", "components": [{"type": "MenuManager",
        "CurrentLevelText": {"ref": "Canvas/Level"}, "MusicText": {"ref": "Canvas/Sound"})" +
                           extraFields + R"(}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Level", "components": [{"type": "Text"}]},
          {"name": "Sound", "components": [{"type": "Text", "text": "SOUND"}]}]})");
  }
  MenuManager& Menu() { return Get<MenuManager>("Menu"); }
  std::vector<json> Sounds() { return Trace({"sound"}); }
  std::vector<json> Music() { return Trace({"music"}); }
  bool Muted() { return Yarrow::SoundManager::Instance()->IsMuted(); }
};

TEST_F(MenusTest, SplashOpensTheMenuAfterItsTime) {
  WriteScene("Splash", R"({"name": "Splash", "components": [{"type": "Splash", "Time": 2}]})");
  Launch("Splash");
  RunFrames(1);
  EXPECT_EQ(engine_->targetFrameRate(), 60);
  RunTo(2);  // started at 1/60 s: due at 2 + 1/60 s
  EXPECT_EQ(engine_->activeSceneName(), "Splash");
  // Two frames past the due time leave room for the timer to fire and for the menu to open in the
  // frame after it.
  RunTo(2 + 3 / 60.0);
  EXPECT_EQ(Scenes(), (std::vector<std::string>{"Splash", "Menu"}));
}

TEST_F(MenusTest, MenuShowsTheStoredLevelAndRestartsItsMusic) {
  Launch("Menu", {{"Level", 5}});
  RunFrames(1);
  EXPECT_EQ(Get<fw::Text>("Canvas/Level").text, "5");
  EXPECT_EQ(Menu().CurrentLevel, 5);
  EXPECT_EQ(Get<fw::Text>("Canvas/Sound").text, "SOUND");  // the caption waits for a press
  // The complete list of music entries is compared, so a second play or a stop would fail as well.
  EXPECT_EQ(
      Music(),
      (std::vector<json>{{{"kind", "music"}, {"clip", "audio/Menu.wav"}, {"action", "play"}}}));
}

TEST_F(MenusTest, MenuOperationsOpenTheirScenesWithoutASound) {
  struct Case {
    void (MenuManager::*op)();
    const char* scene;
  } cases[] = {{&MenuManager::LoadLevel, "LevelSelector"},
               {&MenuManager::Restart, "Game"},
               {&MenuManager::Home, "Menu"},
               {&MenuManager::Shop, "Shop"}};
  // Each operation leaves the scene it was called in, so every case starts from a fresh launch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Launch("Menu", {{"Level", 2}});
    RunFrames(1);
    (Menu().*c.op)();
    RunFrames(1);
    EXPECT_EQ(Scenes().back(), c.scene);
    EXPECT_EQ(fw::Prefs::GetInt("Level"), 2);
    EXPECT_TRUE(Sounds().empty());
  }
}

TEST_F(MenusTest, DebugStartStoresTheLevelAndSkipsTheMap) {
  WriteMenu(R"(, "Debug": true, "LevelNum": 7)");
  // The stored level, the debug level and the selection are 1, 7 and 4, so a value written to the
  // wrong key would show.
  Launch("Menu", {{"Level", 1}, {"SelectedLevel", 4}});
  RunFrames(1);
  // The same call opens the level map when Debug is not set.
  Menu().LoadLevel();
  RunFrames(1);
  EXPECT_EQ(Scenes().back(), "Game");
  EXPECT_EQ(fw::Prefs::GetInt("Level"), 7);
  EXPECT_EQ(fw::Prefs::GetInt("SelectedLevel"), 4);  // untouched
}

TEST_F(MenusTest, SoundButtonUnmutesSilentlyAndMutesAfterTheClick) {
  Launch("Menu", {{"MutePreference", 1}});
  RunFrames(1);
  fw::AudioSource& source = Get<fw::AudioSource>("Sound");
  // The stored preference must have reached the audio source by the first frame, or the press
  // below would mute instead of unmute.
  ASSERT_TRUE(source.mute());

  Menu().MuteSound();
  EXPECT_EQ(Get<fw::Text>("Canvas/Sound").text, "MUSIC ON");
  EXPECT_TRUE(Sounds().empty());  // no click while it was muted
  EXPECT_FALSE(Muted());
  EXPECT_FALSE(source.mute());

  // Sound is on now, so the click has to be played before the mute takes hold; the other way round
  // it would be lost.
  Menu().MuteSound();
  EXPECT_EQ(Get<fw::Text>("Canvas/Sound").text, "MUSIC OFF");
  // The trace still reaches back to the launch, so a single entry also proves that the first press
  // was silent.
  std::vector<json> sounds = Sounds();
  ASSERT_EQ(sounds.size(), 1u);  // the click, then silence
  EXPECT_EQ(sounds[0]["slot"], "button");
  EXPECT_TRUE(Muted());
  EXPECT_TRUE(source.mute());
  EXPECT_EQ(fw::Prefs::GetInt("MutePreference"), 1);
}

TEST_F(MenusTest, RateShareAndMoreGamesOnlyClickAndOnlyWhenNotMuted) {
  for (int muted : {0, 1}) {
    SCOPED_TRACE(muted);
    Launch("Menu", {{"MutePreference", muted}});
    RunFrames(1);
    Menu().RateUS();
    Menu().MoreGames();
    Menu().Share();
    RunFrames(1);
    // One click for each of the three calls, or none at all when the game started muted.
    EXPECT_EQ(Sounds().size(), muted ? 0u : 3u);
    EXPECT_EQ(Scenes().back(), "Menu");
  }
}

TEST_F(MenusTest, WinScreenShowsTheNextLevelAndLeadsOn) {
  WriteScene("GameWin", SoundObject() + R"(, {"name": "Win", "components": [{"type": "GameWinScene",
      "CurrentLevelText": {"ref": "Canvas/Level"}}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}],
       "children": [{"name": "Level", "components": [{"type": "Text"}]}]})");
  struct Case {
    void (GameWinScene::*op)();
    const char* scene;
  } cases[] = {
      {&GameWinScene::Next, "Game"}, {&GameWinScene::Menu, "Menu"}, {&GameWinScene::Shop, "Shop"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Launch("GameWin", {{"SelectedLevel", 3}});  // after winning level 2
    RunFrames(1);
    // The label shows SelectedLevel as stored, with nothing added, because the win has already
    // moved it on to the next level.
    EXPECT_EQ(Get<fw::Text>("Canvas/Level").text, "3");
    // Only the latest entry is checked, so music entries before it do not matter.
    EXPECT_EQ(Music().back()["clip"], "audio/GameWin.wav");
    (Get<GameWinScene>("Win").*c.op)();
    RunFrames(1);
    EXPECT_EQ(Scenes().back(), c.scene);
  }
}

// Provides three sprite files that differ in content, and a scene with one Image whose sprite list
// and interval each test chooses.
class ColorChangerTest : public fw::testing::ScreenLab {
 protected:
  void SetUp() override {
    ScreenLab::SetUp();
    for (const char* name : {"a", "b", "c"}) {
      // Four pixels of 4 bytes each make the 16 bytes. They are filled with the letter's character
      // code, 97 for "a" up to 99 for "c", so no two images are alike.
      fw::PixelImage image{2, 2, std::vector<uint8_t>(16, static_cast<uint8_t>(name[0]))};
      // Must come before WritePng, which needs the folder; on the later rounds it already exists
      // and the call does nothing.
      std::filesystem::create_directories(dir_.path() / "assets" / "sprites");
      fw::WritePng(image, dir_.path() / "assets" / "sprites" / (std::string(name) + ".png"));
    }
  }
  // sprites goes between the brackets of the JSON array, so an empty string gives an empty list.
  // std::to_string writes the duration with six decimals, 1 as 1.000000, which is a valid JSON
  // number.
  void WritePlayButton(const std::string& sprites, float duration) {
    WriteScene("Play", R"({"name": "Play", "components": [{"type": "Image"},
        {"type": "ColorChanger", "Playbutton": [)" +
                           sprites + R"(], "lerpDuration": )" + std::to_string(duration) + "}]}");
  }
};

TEST_F(ColorChangerTest, PicksANewSpriteOnlyAtEachIntervalsStart) {
  WritePlayButton(R"({"asset": "sprites/a.png"}, {"asset": "sprites/b.png"},
                     {"asset": "sprites/c.png"})",
                  1);
  Launch("Play");
  RunFrames(1);
  fw::Image& image = Get<fw::Image>("Play");
  // The scene gives the Image no sprite, so having one here shows that the first pick is made in
  // the start frame.
  ASSERT_TRUE(image.sprite);
  std::vector<int> changes;  // frames at which the sprite changed
  fw::SpriteRef shown = image.sprite;
  // 600 frames after the start frame are 10 s at 60 frames per second.
  while (engine_->frameCount() < 1 + 600) {
    RunFrames(1);
    if (image.sprite != shown) changes.push_back(engine_->frameCount());
    shown = image.sprite;
  }
  // Over 10 s, up to 10 new picks (a pick may repeat the sprite), each where an
  // interval starts: a whole number of 1 s intervals (60 frames, or 61 where the
  // summed float steps fall just short of 1) after the start frame.
  EXPECT_GE(changes.size(), 3u);
  EXPECT_LE(changes.size(), 10u);
  // The first interval begins in the start frame, frame 1, so the first gap is measured from
  // there.
  int last = 1;
  for (int frame : changes) {
    // Adding 30 before dividing rounds to the nearest whole number of intervals. A gap of 121
    // gives 151 / 60 = 2 and lies within 120 to 122, so it passes; a gap of 90 also gives 2 but
    // falls short of 120 and fails; a gap of 20 gives 0 and fails.
    int gap = frame - last, intervals = (gap + 30) / 60;
    EXPECT_TRUE(intervals >= 1 && gap >= 60 * intervals && gap <= 61 * intervals) << frame;
    last = frame;
  }
}

TEST_F(ColorChangerTest, EmptyListOrNoIntervalIsASceneErrorNotAnEndlessChain) {
  // Either there is no sprite to pick, or each interval would be over the moment it starts.
  struct Case {
    const char* sprites;
    float duration;
  } cases[] = {{"", 1}, {R"({"asset": "sprites/a.png"})", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    WritePlayButton(c.sprites, c.duration);
    Launch("Play");
    RunFrames(2);
    std::vector<json> errors = Trace({"error"});
    // Two frames have run, so one entry means that the error is reported once and not again in
    // every frame.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["component"], "ColorChanger");
  }
}

TEST_F(MenusTest, CoinLabelShowsTheBalanceTheFrameAfterItChanges) {
  // The reference "Canvas/Coins:Text" names the Text component on the same object that carries
  // CoinUpdate.
  WriteScene("Coins",
             R"({"name": "Wallet", "components": [{"type": "CoinManager", "initialCoins": 120}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Coins", "components": [{"type": "Text"}, {"type": "CoinUpdate",
          "TotalCoins": {"ref": "Canvas/Coins:Text"}}]}]})");
  Launch("Coins");
  RunFrames(1);
  fw::Text& label = Get<fw::Text>("Canvas/Coins");
  EXPECT_EQ(label.text, "  120");
  // Takes more than the balance on purpose: 120 - 125 = -5, and the label must show the negative
  // number, neither stopped at 0 nor without its two leading spaces.
  Yarrow::CoinManager::Instance()->AddCoins(-125);
  RunFrames(1);
  EXPECT_EQ(label.text, "  -5");
}

TEST_F(MenusTest, PressOnA3dObjectReachesTheSharedHandlerWhenOneIsRegistered) {
  // The camera has no position given and the crate lies 5 units along z, straight ahead of it, so
  // the crate's centre projects to a point that hits its box.
  WriteScene("Pick", R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Crate", "position": [0, 0, 5], "components": [{"type": "BoxCollider"},
        {"type": "EventOnClickBehavior"}]})");
  // The pass without a handler comes first, before this test has set the shared one; a press must
  // then do nothing and log no error.
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    Launch("Pick");
    RunFrames(1);
    // The handler adds to this list by reference, so the press has to be run within the same pass
    // of the loop.
    std::vector<std::string> pressed;
    if (registered)
      *EventOnClickBehavior::handler = [&](fw::GameObject& o) { pressed.push_back(o.name()); };
    fw::Vec3 at = fw::Camera::RequireMain().WorldToScreenPoint({0, 0, 5});
    // Its kind is left at the default, so the test depends on a new InputEvent being a press.
    fw::InputEvent down;
    down.position = {at.x, at.y};
    engine_->input().Queue(down);
    RunFrames(1);
    EXPECT_EQ(pressed, registered ? std::vector<std::string>{"Crate"} : std::vector<std::string>{});
    EXPECT_TRUE(Trace({"error"}).empty());
  }
}

}  // namespace
