// The level play controller on the level fixtures: creation and start, the
// introduction, the win and lose sequences, the screen buttons and bad scenes.
#include <gtest/gtest.h>

#include "level/level_lab.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui/text.h"
#include "platform/virtual_camera.h"

namespace fw::testing {
namespace {

class GameManagerTest : public LevelLab {
 protected:
  VirtualCamera& ZoneCamera() { return *Object("ZoneCamera").GetComponent<VirtualCamera>(); }
  VirtualCamera& PlayCamera() { return *Object("PlayCamera").GetComponent<VirtualCamera>(); }
  bool Shown(const std::string& path) {
    GameObject* o = engine_->Find(path);
    return o && o->activeInHierarchy();
  }
  void Click(const std::string& control) {
    engine_->input().Queue({InputEvent::Kind::ControlDown, {}, 0, control});
    RunFrame();
    engine_->input().Queue({InputEvent::Kind::ControlUp, {}, 0, control});
    RunFrames(2);  // the click in the first, the scene it asks for in the next
  }
  // Lost at time scale 0.5, as a crash leaves it, and the lose screen shown.
  void LoseLevel() {
    RunUntilGame(5);
    Time::SetTimeScale(0.5f);
    RunFrame();
    Controller().GameOver();
    RunUntilGame(engine_->time() + 1.6);
  }
};

TEST_F(GameManagerTest, StartBuildsTheSelectedLevelAndSetsTheSceneUp) {
  Open("Game", {{"SelectedLevel", 1}});
  EXPECT_EQ(Controller().CurrentLevel, 1);
  ASSERT_NE(engine_->Find("LevelB"), nullptr);
  EXPECT_EQ(engine_->Find("LevelA"), nullptr);
  RunFrame();
  EXPECT_EQ(Object("Canvas/LevelText").GetComponent<Text>()->text, "1");
  EXPECT_EQ(Object("Player").transform().position(), (Vec3{0, 0, 1}));
  EXPECT_EQ(Controller().SpawnPoint.get(), &Object("LevelB/Spawn"));
  Transform* zone = &Object("LevelB/Zone").transform();
  EXPECT_EQ(ZoneCamera().Follow.get(), zone);
  EXPECT_EQ(ZoneCamera().LookAt.get(), zone);
  EXPECT_FALSE(Shown("Canvas/GameOverUI"));
  EXPECT_FALSE(Shown("Canvas/CrashText"));
  EXPECT_FALSE(Controller().GameEnd);
  EXPECT_EQ(PrefWrites("Stars"), std::vector<int>{0});
  EXPECT_EQ(Trace("music", "action", "play").size(), 1u);
}

TEST_F(GameManagerTest, TutorialShowsOnTheFirstPlayOnly) {
  Open("Game");
  RunFrame();
  EXPECT_TRUE(Shown("Canvas/Tutorial"));
  EXPECT_EQ(Prefs::GetInt("IsFirstInGame", 1), 0);
  Controller().Reload();  // leaving at once does not show it again
  RunFrames(2);
  EXPECT_FALSE(Shown("Canvas/Tutorial"));

  Open("Game", {{"IsFirstInGame", 0}});
  RunFrame();
  EXPECT_FALSE(Shown("Canvas/Tutorial"));
}

// The target zone is shown for 2 s of real time; presses wait 2 s of game time more.
TEST_F(GameManagerTest, IntroductionWaitsInRealTimeThenInGameTime) {
  Open("Game");
  RunFrame();  // the level starts in this frame
  double start = engine_->realTime();
  Time::SetTimeScale(0.5f);
  RunUntilReal(start + 1.98);
  EXPECT_EQ(ZoneCamera().Priority, 10);
  RunUntilReal(start + 2.0);
  EXPECT_EQ(ZoneCamera().Priority, 0);
  EXPECT_EQ(PlayCamera().Priority, 1);
  RunUntilReal(start + 5.98);  // 2 s of game time at half speed
  EXPECT_FALSE(Controller().canPress);
  RunUntilReal(start + 6.0);
  EXPECT_TRUE(Controller().canPress);
}

TEST_F(GameManagerTest, ActionButtonIsReadyFourSecondsAfterTheStart) {
  Open("Game");
  RunUntilGame(3.98);
  EXPECT_FALSE(Controller().canPress);
  RunUntilGame(4.02);
  EXPECT_TRUE(Controller().canPress);
}

struct WinCase {
  const char* name;
  int storedLevel;  // "Level" before the win
  int selected;     // the level won
  int stars;
  int expectedLevel;  // "Level" after it
};

class WinTest : public GameManagerTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinTest, StoresProgressThenLeavesForTheWinScene) {
  const WinCase& c = GetParam();
  Open("Game", {{"Level", c.storedLevel}, {"SelectedLevel", c.selected}});
  RunUntilGame(5);
  for (int i = 0; i < c.stars; ++i) Controller().CollectStars();
  Controller().GameWin();
  EXPECT_TRUE(Controller().GameEndWin);
  int winFrame = engine_->frameCount();
  EXPECT_EQ(PrefWrites("Stars"), (std::vector<int>{0, c.stars}));
  EXPECT_EQ(PrefWrites("SelectedLevel"), std::vector<int>{c.selected + 1});
  EXPECT_TRUE(PrefWrites("Level").empty());

  RunUntilGame(engine_->time() + 0.98);
  EXPECT_TRUE(PrefWrites("Level").empty());
  EXPECT_TRUE(Ads().requests.empty());
  RunUntilGame(engine_->time() + 0.03);
  // The interstitial is asked for in the frame of the scene request, before the scene changes.
  ASSERT_EQ(Ads().requests.size(), 1u);
  EXPECT_GE(Ads().requests[0].frame, winFrame + 60);
  EXPECT_LE(Ads().requests[0].frame, winFrame + 61);
  EXPECT_EQ(Ads().requests[0].scene, "Game");
  EXPECT_EQ(Ads().requests[0].level, c.expectedLevel);
  EXPECT_EQ(Prefs::GetInt("Level", 0), c.expectedLevel);
  if (c.expectedLevel == c.storedLevel) {
    EXPECT_TRUE(PrefWrites("Level").empty());
  }
  RunFrame();
  EXPECT_EQ(engine_->activeSceneName(), "GameWin");
}

INSTANTIATE_TEST_SUITE_P(Levels, WinTest,
                         ::testing::Values(WinCase{"HighestLevelUnlocksTheNext", 1, 1, 0, 2},
                                           WinCase{"OlderLevelUnlocksNothing", 2, 0, 1, 2},
                                           WinCase{"LevelAheadOfTheStoredOneRaisesIt", 0, 2, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, LossShowsTheLoseScreenAfterOneAndAHalfGameSeconds) {
  Open("Game");
  RunUntilGame(5);
  Time::SetTimeScale(0.5f);
  RunFrame();
  double lostAt = engine_->realTime();
  Controller().GameOver();
  EXPECT_TRUE(Controller().GameEnd);
  RunUntilReal(lostAt + 2.98);
  EXPECT_FALSE(Shown("Canvas/GameOverUI"));
  EXPECT_EQ(Time::timeScale(), 0.5f);
  RunUntilReal(lostAt + 3.02);  // 1.5 s of game time at half speed
  EXPECT_TRUE(Shown("Canvas/GameOverUI"));
  EXPECT_TRUE(Shown("Canvas/CrashText"));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(LogCount("GameOVer"), 1u);
  // A loss stores nothing: "Stars" keeps the 0 of the level start.
  EXPECT_EQ(PrefWrites("Stars"), std::vector<int>{0});
  EXPECT_TRUE(PrefWrites("SelectedLevel").empty());
  EXPECT_TRUE(PrefWrites("Level").empty());
}

// Once a level is decided the action button goes; a loss ends on the quiet lose
// music, a win shows its caption and plays the fanfare at once.
TEST_F(GameManagerTest, ADecidedLevelPutsTheActionButtonAwayAndEachEndSoundsItsOwn) {
  Open("Game");
  RunFrame();
  EXPECT_TRUE(Shown("Canvas/ActionButton"));
  EXPECT_FALSE(Shown("Canvas/WinText"));
  LoseLevel();
  EXPECT_FALSE(Shown("Canvas/ActionButton"));
  std::vector<nlohmann::json> music = Trace("music", "action", "play");
  ASSERT_EQ(music.size(), 2u);  // the level's, then the lose screen's
  EXPECT_EQ(music[1]["frame"], Trace("log", "message", "GameOVer").at(0)["frame"]);

  Open("Game");
  RunUntilGame(5);
  Controller().GameWin();
  EXPECT_TRUE(Shown("Canvas/WinText"));
  EXPECT_FALSE(Shown("Canvas/ActionButton"));
  RunFrame();
  EXPECT_EQ(Trace("sound", "slot", "Finish").size(), 1u);
}

TEST_F(GameManagerTest, CrashAfterADeclaredWinStillLeavesForTheWinScene) {
  Open("Game");
  RunUntilGame(5);
  Controller().GameWin();
  RunUntilGame(5.2);
  Time::SetTimeScale(0.5f);
  Controller().GameOver();
  RunUntilReal(engine_->realTime() + 4);
  EXPECT_EQ(engine_->activeSceneName(), "GameWin");
  EXPECT_EQ(LogCount("GameOVer"), 0u);
  EXPECT_EQ(Time::timeScale(), 0.5f);  // the lose sequence never got to restore it
  EXPECT_EQ(Ads().requests.size(), 1u);
}

TEST_F(GameManagerTest, RestartReloadsTheSceneAndRepeatsTheIntroduction) {
  Open("Game", {{"SelectedLevel", 2}});
  LoseLevel();
  Click("RestartButton");
  EXPECT_EQ(Trace("sound", "slot", "button").size(), 1u);
  EXPECT_EQ(Trace("scene", "name", "Game").size(), 2u);
  EXPECT_FALSE(Controller().GameEnd);
  EXPECT_FALSE(Controller().canPress);
  EXPECT_EQ(ZoneCamera().Priority, 10);
  EXPECT_FALSE(Shown("Canvas/GameOverUI"));
  EXPECT_EQ(Controller().CurrentLevel, 2);
  EXPECT_EQ(Time::timeScale(), 1);
  double restart = engine_->realTime();
  RunUntilReal(restart + 1.9);
  EXPECT_EQ(ZoneCamera().Priority, 10);
  RunUntilReal(restart + 4.1);
  EXPECT_TRUE(Controller().canPress);
}

TEST_F(GameManagerTest, MenuButtonOpensTheMenu) {
  Open("Game");
  LoseLevel();
  Click("MenuButton");
  EXPECT_EQ(Trace("sound", "slot", "button").size(), 1u);
  EXPECT_EQ(engine_->activeSceneName(), "Menu");
}

TEST_F(GameManagerTest, LevelStartPutsTheTimeScaleBackToOne) {
  Open("Game");
  Time::SetTimeScale(0.5f);  // left over from a crash right after a win
  Controller().Reload();
  RunFrames(3);
  EXPECT_EQ(Time::timeScale(), 1);
}

// After the last level the last one is played again, and a win still stores
// CurrentLevel + 1; a stored index below 0 plays the first level.
TEST_F(GameManagerTest, SelectedLevelOutsideTheListIsClamped) {
  struct Case {
    int selected, played;
    const char* root;
  };
  for (Case c : {Case{3, 2, "LevelC"}, Case{40, 2, "LevelC"}, Case{-1, 0, "LevelA"}}) {
    SCOPED_TRACE(c.selected);
    Open("Game", {{"SelectedLevel", c.selected}});
    EXPECT_EQ(Controller().CurrentLevel, c.played);
    EXPECT_NE(engine_->Find(c.root), nullptr);
    int warnings = 0;
    for (auto& j : Trace("log", "level", "warning"))
      warnings += j["message"].get<std::string>().starts_with("SelectedLevel");
    EXPECT_EQ(warnings, 1);
    RunUntilGame(5);
    Controller().GameWin();
    EXPECT_EQ(PrefWrites("SelectedLevel"), std::vector<int>{c.played + 1});
  }
}

TEST_F(GameManagerTest, BadLevelDataIsAReportedSceneError) {
  struct Case {
    const char* scene;
    const char* message;
  };
  for (Case c : {Case{"NoLevels", "GameManager.Level lists no level"},
                 Case{"NoZone", "the level has no active object tagged \"LanZone\""}}) {
    SCOPED_TRACE(c.scene);
    Open(c.scene);
    RunFrames(2);
    std::vector<nlohmann::json> errors = Trace("error");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0]["component"], "GameManager");
    EXPECT_NE(errors[0]["message"].get<std::string>().find(c.message), std::string::npos)
        << errors[0]["message"];
  }
}

TEST_F(GameManagerTest, SecondControllerRemovesItselfAndTheFirstStays) {
  Open("Twice");
  GameManager* first = Object("GameManager").GetComponent<GameManager>();
  EXPECT_EQ(GameManager::instance->get(), first);
  RunFrame();
  EXPECT_EQ(engine_->Find("SecondManager"), nullptr);
  EXPECT_EQ(GameManager::instance->get(), first);
}

}  // namespace
}  // namespace fw::testing
