// The level's controls around the figure, in the shipped "Game" scene (level 0):
// the restart and menu buttons during play, the restart offer after a clean
// landing outside the target zone (never during a win), the tutorial hiding at
// the first press that counts, and the action button's look.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/input_script.h"
#include "level/game_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/ui/image.h"
#include "player/action_button_look.h"
#include "player/player_bf.h"
#include "test_support/engine_lab.h"

void RegisterGameComponents(fw::ComponentRegistry& r);

namespace fw::testing {
namespace {

class PlayHudTest : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    RegisterGameComponents(ComponentRegistry::Global());
    assets_ = FW_SOURCE_ASSETS;
    NewEngine();
    Log::SetEnabled(false);
    engine_->LoadSceneNow("Game");
  }

  void Frame() {
    int frame = engine_->frameCount() + 1;
    if (script_) script_->Play(*engine_, frame);
    engine_->RunFrame(app::FrameRealTime(frame));
  }
  void RunUntil(double seconds) {
    while (engine_->frameCount() + 1 < seconds * 60 - 1e-6) Frame();
  }
  void Control(const char* name, bool down) {
    engine_->input().Queue(
        {down ? InputEvent::Kind::ControlDown : InputEvent::Kind::ControlUp, {}, 0, name});
  }
  // Down, up, and the frame that applies what the click asked for.
  void Click(const char* name) {
    Control(name, true);
    Frame();
    Control(name, false);
    Frame();
    Frame();
  }
  // The lab's winning script for level 0, replayed frame by frame.
  void PlayWinningScript() {
    std::ifstream in(std::string(FW_TEST_FIXTURES) + "/wins/level_00.txt");
    ASSERT_TRUE(in);
    script_ = std::make_unique<app::InputScript>(app::InputScript::Parse(in, "level_00.txt"));
  }
  bool Active(const char* path) {
    GameObject* o = engine_->Find(path);
    return o && o->activeInHierarchy();
  }
  GameManager& Controller() { return *GameManager::instance->get(); }
  PlayerBF& Player() { return *engine_->Find("Player")->GetComponent<PlayerBF>(); }

  std::unique_ptr<app::InputScript> script_;
};

TEST_F(PlayHudTest, RestartAndMenuButtonsShowFromTheFirstPressThatCounts) {
  RunUntil(3.95);
  EXPECT_FALSE(Controller().canPress);
  EXPECT_FALSE(Active("Canvas/PlayHUD/RestartButtonHUD"));
  RunUntil(4.05);
  EXPECT_TRUE(Controller().canPress);
  EXPECT_TRUE(Active("Canvas/PlayHUD/RestartButtonHUD"));
  EXPECT_TRUE(Active("Canvas/PlayHUD/MenuButtonHUD"));

  Click("RestartButtonHUD");
  EXPECT_EQ(engine_->activeSceneName(), "Game");
  EXPECT_FALSE(Controller().canPress);  // a fresh level, in its introduction
  RunUntil(engine_->frameCount() / 60.0 + 4.1);
  Click("MenuButtonHUD");
  EXPECT_EQ(engine_->activeSceneName(), "Menu");
}

TEST_F(PlayHudTest, CleanLandingOutsideTheZoneOffersARestart) {
  // The same clean landing, with the zone moved out of its reach.
  FindWithTag("LanZone")->transform().SetPosition({0, 0.3f, 40});
  PlayWinningScript();
  while (!Player().nailedIt && engine_->frameCount() < 16 * 60) Frame();
  ASSERT_TRUE(Player().nailedIt);
  double landed = engine_->time();
  while (!Active("Canvas/RestartOffer") && engine_->frameCount() < 20 * 60) Frame();
  ASSERT_TRUE(Active("Canvas/RestartOffer")) << "a dead end";
  EXPECT_GE(engine_->time() - landed, 1.0);  // the figure was still for a second first
  EXPECT_FALSE(Controller().GameEnd);        // the offer decides nothing
  EXPECT_FALSE(Controller().GameEndWin);

  Click("RestartOfferButton");
  EXPECT_EQ(engine_->activeSceneName(), "Game");
  EXPECT_FALSE(Active("Canvas/RestartOffer"));
}

TEST_F(PlayHudTest, AWinNeverOffersARestartAndHidesTheButtons) {
  PlayWinningScript();
  bool offered = false;
  while (!Controller().GameEndWin && engine_->frameCount() < 16 * 60) {
    Frame();
    offered = offered || Active("Canvas/RestartOffer");
  }
  ASSERT_TRUE(Controller().GameEndWin);
  EXPECT_FALSE(offered);
  EXPECT_FALSE(Active("Canvas/PlayHUD"));
}

TEST_F(PlayHudTest, TutorialHidesAtTheFirstPressThatCounts) {
  RunUntil(1);
  ASSERT_TRUE(Active("Canvas/Tutorial"));  // first play ever
  Control("ActionButton", true);           // dropped: the introduction is on
  RunUntil(2);
  Control("ActionButton", false);
  RunUntil(4.5);
  EXPECT_TRUE(Active("Canvas/Tutorial"));
  Control("ActionButton", true);
  Frame();
  EXPECT_FALSE(Active("Canvas/Tutorial"));
}

TEST_F(PlayHudTest, ButtonIsDimUntilPressesCountAndFlashesAtAnIgnoredPress) {
  Image& image = *engine_->Find("Canvas/ActionButton")->GetComponent<Image>();
  RunUntil(1);
  Color dim = image.color;
  RunUntil(4.05);
  Color pulse = image.color;  // just after presses began to count
  RunUntil(4.6);
  Color ready = image.color;
  EXPECT_GT(ready.r + ready.g + ready.b, dim.r + dim.g + dim.b);
  EXPECT_GT(pulse.g + pulse.b, ready.g + ready.b);  // brighter for a moment

  int ignored = 0;
  struct Counter {
    int* n;
    void Count() { ++*n; }
  } counter{&ignored};
  PlayerBF::OnPressIgnored->Add(&counter, &Counter::Count);
  RunUntil(5);
  Control("ActionButton", true);  // squat
  Frame();
  Control("ActionButton", false);  // take-off: squatting until the extension step
  Frame();
  Control("ActionButton", true);  // ignored by the rules
  Frame();
  Frame();
  EXPECT_EQ(ignored, 1);
  Color refused = image.color;
  EXPECT_NEAR(refused.r, ActionButtonLook::kGrey.r, 0.1f);
  EXPECT_NEAR(refused.g, ActionButtonLook::kGrey.g, 0.1f);
  RunUntil(6);
  EXPECT_EQ(image.color, ready);
  PlayerBF::OnPressIgnored->Remove(&counter, &Counter::Count);
}

}  // namespace
}  // namespace fw::testing
