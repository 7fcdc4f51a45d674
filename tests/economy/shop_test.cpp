// The shop's row of figures: layout around the chosen index, the drag thresholds,
// the glide onto the centre, turning and turning back, the button panel, buying
// and choosing, and the drag-to-scroll component.
#include <fmt/format.h>

#include <cmath>
#include <string>

#include "economy/character.h"
#include "economy/character_manager.h"
#include "economy/character_scroller.h"
#include "economy/coin_manager.h"
#include "economy/economy_lab.h"
#include "economy/scroll_behavior.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time.h"
#include "test_support/wav_file.h"

namespace fw::testing {
namespace {

using Yarrow::CoinManager;

// Builds a shop with five character prefabs, a wallet and a button panel, feeds it pointer events
// and checks the row's positions, scales and turning along with the panel, the sounds and the
// stored prefs. Coins and the chosen index reach the shop through prefs, which Open writes between
// the launch and the scene load. A pointer event runs one frame, so a drag takes game time and
// figures can glide or turn while it goes on. A second, smaller fixture puts the scroll component
// on a camera and compares its movement with the camera's own screen-to-world conversion.
constexpr float kEps = 1e-4f;

// The expected numbers rest on a spacing of 3 units with the chosen figure at x 0. The prefabs are
// red, so the green channel tells an unchanged figure (0) from one tinted white (1).
class ShopTest : public EconomyLab {
 protected:
  void SetUp() override {
    EconomyLab::SetUp();
    // Five characters: 0 free, 1 costs 300, 2 free, 3 costs 300, 4 costs 1000.
    const char* prices[] = {"0", "300", "0", "300", "1000"};
    std::string list;
    for (int i = 0; i < 5; ++i) {
      // Whether a character is free follows from its price here, so the two can't disagree. fmt
      // prints a bool as true or false, which is valid JSON as it stands.
      bool free = std::string(prices[i]) == "0";
      WriteAsset(fmt::format("prefabs/c{}.json", i),
                 fmt::format(R"({{"name": "C{0}", "components": [
                     {{"type": "Character", "characterName": "c{0}", "price": {1}, "isFree": {2}}},
                     {{"type": "MeshRenderer", "color": "#ff0000"}}]}})",
                             i, prices[i], free));
      list += fmt::format(R"({}{{"asset": "prefabs/c{}.json"}})", i ? ", " : "", i);
    }
    for (const char* clip : {"button", "coin", "Shop"})
      WriteToneWav(dir_.path() / "assets" / "audio" / (std::string(clip) + ".wav"), 0.2);
    WriteAsset("prefabs/badge.json", R"({"name": "Padlock"})");
    // Choosing a character opens this scene, so it has to exist.
    WriteScene("Menu", R"({"name": "MenuThing"})");
    WriteShop(list);
  }
  // Takes the entries of the character array, separated by commas; an empty string gives an empty
  // array. Calling it again before Open replaces the shop written by SetUp.
  void WriteShop(const std::string& characters) {
    WriteScene("Shop", R"(
      {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager",
          "button": {"clip": {"asset": "audio/button.wav"}},
          "coin": {"clip": {"asset": "audio/coin.wav"}},
          "Shop": {"clip": {"asset": "audio/Shop.wav"}}}]},
      {"name": "Wallet", "components": [{"type": "CoinManager"}]},
      {"name": "Characters", "components": [{"type": "CharacterManager", "characters": [)" +
                           characters + R"(]}]},
      {"name": "Panel", "children": [
        {"name": "Coins", "components": [{"type": "Text"}]},
        {"name": "Price", "components": [{"type": "Text"}]},
        {"name": "Name", "components": [{"type": "Text"}]},
        {"name": "PriceImg", "components": [{"type": "Image"}]},
        {"name": "Select", "components": [{"type": "Button"}]},
        {"name": "Unlock", "components": [{"type": "Button"}]},
        {"name": "Lock", "components": [{"type": "Button"}]}]},
      {"name": "Shop", "components": [{"type": "CharacterScroller",
          "totalCoins": {"ref": "Panel/Coins"}, "priceText": {"ref": "Panel/Price"},
          "priceImg": {"ref": "Panel/PriceImg"}, "selectButon": {"ref": "Panel/Select"},
          "unlockButton": {"ref": "Panel/Unlock"}, "lockButton": {"ref": "Panel/Lock"},
          "nameText": {"ref": "Panel/Name"}, "lockBadge": {"asset": "prefabs/badge.json"}}]})");
  }

  // A fresh install with `coins` and the chosen index stored, in the shop after its first frame.
  CharacterScroller& Open(int coins, int chosen) {
    // Wiping also forgets earlier purchases, so it must come before the two values are stored, and
    // both must be stored before the load. A test that wants to keep a purchase has to reload the
    // scene itself.
    Launch().prefs().DeleteAll();
    engine_->prefs().SetInt(CoinManager::PPK_COINS, coins);
    engine_->prefs().SetInt(CharacterManager::CURRENT_CHARACTER_KEY, chosen);
    engine_->LoadSceneNow("Shop");
    RunFrames(1);
    return *engine_->FindObjectOfType<CharacterScroller>();
  }

  void Press(float x, float y) { Pointer(InputEvent::Kind::PointerDown, x, y); }
  void Move(float x, float y) { Pointer(InputEvent::Kind::PointerMove, x, y); }
  void Lift(float x, float y) { Pointer(InputEvent::Kind::PointerUp, x, y); }
  // A sideways drag from x0 to x1 in one-pixel-a-frame steps of `step`, then the release.
  void Drag(float x0, float x1, float step) {
    Press(x0, 500);
    // The distance must be a whole multiple of `step`, or x jumps past the end and the loop does
    // not stop. From 500 to 440 in tens makes six moves, eight frames with the press and the
    // release.
    for (float x = x0; std::abs(x - x1) > 0.01f;) {
      x += x1 > x0 ? step : -step;
      Move(x, 500);
    }
    Lift(x1, 500);
  }

  static float X(const CharacterScroller& s, int i) {
    return s.listCharacter[static_cast<size_t>(i)]->transform().position().x;
  }
  static float Yaw(const CharacterScroller& s, int i) {
    return s.listCharacter[static_cast<size_t>(i)]->transform().eulerAngles().y;
  }
  // Find passes over hidden objects, so a panel element that is switched off counts as not shown.
  static bool Shown(const char* path) { return Engine::Current().Find(path) != nullptr; }
  // Counts entries that start a sound in the given slot; defaults stand in for fields an entry
  // lacks.
  int Sounds(const std::string& slot) {
    int n = 0;
    for (const auto& l : Trace({"sound"}))
      n += l.value("slot", "") == slot && l.value("action", "") == "play";
    return n;
  }
};

// With figure 2 chosen the row stands at x -6, -3, 0, 3 and 6, and the centre figure alone is
// scaled to 1.5 and brought forward to z 2.
TEST_F(ShopTest, TheRowIsLaidOutAroundTheChosenFigure) {
  CharacterScroller& s = Open(0, 2);
  ASSERT_EQ(s.listCharacter.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Transform& tf = s.listCharacter[static_cast<size_t>(i)]->transform();
    float scale = i == 2 ? 1.5f : 1;
    EXPECT_FLOAT_EQ(tf.position().x, 3.0f * static_cast<float>(i - 2));
    EXPECT_FLOAT_EQ(tf.position().z, i == 2 ? 2 : 0);
    EXPECT_EQ(tf.localScale(), (Vec3{scale, scale, scale}));
    EXPECT_EQ(tf.parent(), &engine_->Find("Shop")->transform());
    EXPECT_EQ(
        s.listCharacter[static_cast<size_t>(i)]->GetComponent<Character>()->characterSequenceNumber,
        i);
  }
  EXPECT_EQ(s.currentCharacter.get(), s.listCharacter[2].get());
  EXPECT_TRUE(s.isCurrentCharacterRotating);
  float before = Yaw(s, 2);
  RunFrames(60);  // one second at 30 degrees a second; the others stand still
  // Compared with an earlier reading because the figure has been turning since the shop's first
  // frame.
  EXPECT_NEAR(Yaw(s, 2) - before, 30, 0.01);
  EXPECT_NEAR(Yaw(s, 1), 0, kEps);
}

// -3 shows figure 0, while 5 and 99 show figure 4, the last. The stored number stays as it was, so
// just looking at the shop does not change the player's choice.
TEST_F(ShopTest, AStoredIndexOutsideTheListIsClampedForDisplayOnly) {
  struct Case {
    int stored, shown;
  } cases[] = {{-3, 0}, {5, 4}, {99, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CharacterScroller& s = Open(0, c.stored);
    EXPECT_EQ(s.currentCharacter.get(), s.listCharacter[static_cast<size_t>(c.shown)].get());
    EXPECT_FLOAT_EQ(X(s, c.shown), 0);
    EXPECT_EQ(Prefs::GetInt(CharacterManager::CURRENT_CHARACTER_KEY), c.stored);
  }
}

TEST_F(ShopTest, AnEmptyCharacterListIsReportedOnceAndTheShopKeepsRunning) {
  // Rewritten before Open, since the scene is read when it loads.
  WriteShop("");
  Open(70, 0);
  // Ten more frames would bring more errors if the check ran per frame. The coin text is still
  // filled in, so the missing characters do not stop the rest of the panel.
  RunFrames(10);
  std::vector<nlohmann::json> errors = Trace({"error"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["message"].get<std::string>().find("at least one character"),
            std::string::npos);
  EXPECT_EQ(engine_->Find("Panel/Coins")->GetComponent<Text>()->text, " 70");
  Press(100, 500);  // input on an empty row touches nothing
  Move(150, 500);
  Lift(150, 500);
  EXPECT_EQ(Trace({"error"}).size(), 1u);
}

TEST_F(ShopTest, SmallAndMostlyVerticalDragsDoNotMoveTheRow) {
  CharacterScroller& s = Open(0, 2);
  Press(100, 500);
  Move(96, 500);  // 4 pixels: below the threshold
  EXPECT_FLOAT_EQ(X(s, 3), 3);
  Move(94, 500);  // 6 pixels from the press point: the travel accumulated
  EXPECT_LT(X(s, 3), 3);
  EXPECT_TRUE(s.hasMoved);
  Lift(94, 500);
  // Lets the glide that follows the release finish, so the second half begins with the row at
  // rest.
  RunFrames(30);

  Press(100, 500);
  Move(100, 540);  // 40 up first
  Move(94, 540);   // then sideways: still too vertical
  // Read while the drag is blocked: 6 pixels sideways would be enough on their own, but 40 pixels
  // of height hold the row still.
  float x = X(s, 3);
  EXPECT_FALSE(s.hasMoved);
  // The pointer moves straight down here, so the row's shift comes from the 6 sideways pixels
  // travelled while it was blocked.
  Move(94, 520);  // back within 30 pixels of the press point
  EXPECT_LT(X(s, 3), x);
}

TEST_F(ShopTest, ADragThatTakesNoGameTimeMovesNothing) {
  CharacterScroller& s = Open(0, 2);
  // A time scale of 0 stops game time while frames still run. The 200-pixel drag is far over the
  // threshold, so the lack of game time is what holds the row in place.
  Time::SetTimeScale(0);
  RunFrames(1);
  Drag(300, 100, 20);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(X(s, i), 3.0f * static_cast<float>(i - 2));
  EXPECT_FALSE(s.hasMoved);
}

// Scale and depth fall in a straight line from the centre to 1.5 units away, half the spacing. At
// 0.75, halfway, the scale is 1.25 and z is 1; from 1.5 outwards they stay at 1 and 0, on either
// side alike.
TEST_F(ShopTest, FiguresGrowAndComeForwardWithinHalfASpacingOfTheCentre) {
  CharacterScroller& s = Open(0, 0);
  struct Case {
    float x, scale, z;
  } cases[] = {{0, 1.5f, 2}, {0.75f, 1.25f, 1}, {-0.75f, 1.25f, 1}, {1.5f, 1, 0}, {4, 1, 0}};
  Transform& tf = s.listCharacter[0]->transform();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The method takes a shift, not a position, so the current x is subtracted to land on the x of
    // the case. The shift has no z part: the depth is worked out from x alone.
    s.MoveAndScale(tf, Vec3{c.x, 0, 0} - Vec3{tf.position().x, 0, 0});
    EXPECT_FLOAT_EQ(tf.position().x, c.x);
    EXPECT_NEAR(tf.localScale().x, c.scale, kEps);
    EXPECT_NEAR(tf.position().z, c.z, kEps);
  }
}

TEST_F(ShopTest, OnATieTheEarlierFigureIsNearest) {
  CharacterScroller& s = Open(0, 0);
  // Figures 0 and 1 now stand at -1.5 and 1.5, equally far from the centre. The extra shift of
  // 0.01 below puts them at -1.51 and 1.49, and figure 1 wins.
  for (auto& f : s.listCharacter) s.MoveAndScale(f->transform(), {-1.5f, 0, 0});
  EXPECT_EQ(s.FindCharacterNearestToCenter(), s.listCharacter[0].get());
  for (auto& f : s.listCharacter) s.MoveAndScale(f->transform(), {-0.01f, 0, 0});
  EXPECT_EQ(s.FindCharacterNearestToCenter(), s.listCharacter[1].get());
}

TEST_F(ShopTest, AGlideOfAnyLengthTakesTheSnapTimeAndEndsOnTheCentre) {
  for (float drag : {60.0f, 200.0f, 400.0f}) {
    SCOPED_TRACE(drag);
    CharacterScroller& s = Open(0, 2);
    Drag(500, 500 - drag, 10);  // leftwards: the row follows towards -x
    // Finds the place in the row of the figure the release settled on, as the shop gives the
    // figure and not its index.
    int target = static_cast<int>(std::find_if(s.listCharacter.begin(), s.listCharacter.end(),
                                               [&](auto& f) { return f == s.currentCharacter; }) -
                                  s.listCharacter.begin());
    // The glide must still be under way after the release frame, or the count below would measure
    // nothing.
    EXPECT_NE(X(s, target), 0);
    int frames = 0;
    // The cap of 100 frames ends the loop if the figure never arrives, and the count check then
    // fails.
    while (std::abs(X(s, target)) > kEps && frames < 100) {
      RunFrames(1);
      ++frames;
    }
    // The release frame moved once already: 18 frames of 1/60 s in all.
    EXPECT_NEAR(frames + 1, 18, 1);
    EXPECT_NEAR(X(s, target), 0, kEps);
    // The whole row moves by the same shift, so the spacing must come out of the glide unchanged.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(X(s, i), 3.0f * static_cast<float>(i - target), kEps);
    EXPECT_NEAR(s.currentCharacter->transform().localScale().x, 1.5f, kEps);
    // Dragging left brings figures with higher indexes to the centre. The 60-pixel drag is left
    // out, as it need not reach the next figure.
    if (drag > 100) {
      EXPECT_GT(target, 2);
    }
  }
}

// A press and release at one point is no drag: no new figure is picked, the row stays put and the
// turning goes on as if nothing had been touched.
TEST_F(ShopTest, ATapWithoutMovementNeitherGlidesNorStopsTheTurning) {
  CharacterScroller& s = Open(0, 2);
  float before = Yaw(s, 2);
  Press(100, 500);
  Lift(100, 500);
  RunFrames(10);
  EXPECT_EQ(s.currentCharacter.get(), s.listCharacter[2].get());
  EXPECT_EQ(s.lastCurrentCharacter.get(), nullptr);
  EXPECT_TRUE(s.isCurrentCharacterRotating);
  EXPECT_GT(Yaw(s, 2), before);
  EXPECT_FLOAT_EQ(X(s, 2), 0);
}

// From 200 degrees the short way home would be up through 360. The figure goes down through 180
// instead, at 180 degrees a second: after 34 steps it has covered 102 degrees and stands at 98.
TEST_F(ShopTest, AFigureTurnsBackWithoutWrappingThroughFullCircle) {
  CharacterScroller& s = Open(0, 2);
  Transform& tf = s.listCharacter[2]->transform();
  tf.SetEulerAngles({0, 200, 0});
  s.StopRotateCurrentCharacter(true);  // 200 / 180 = 1.11 seconds back to 0
  EXPECT_FALSE(s.isCurrentCharacterRotating);
  RunFrames(33);  // 34 steps of 1/60 s (the first at once): 0.567 s
  EXPECT_NEAR(tf.eulerAngles().y, 200 - 180 * 34 / 60.0f, 0.01);
  RunFrames(33);
  // 67 steps would cover 201 degrees, one more than needed. The turn must stop at 0 and not run on
  // to 359, and the five frames after it must not start it again.
  EXPECT_NEAR(tf.eulerAngles().y, 0, 0.01);
  RunFrames(5);
  EXPECT_NEAR(tf.eulerAngles().y, 0, 0.01);
}

TEST_F(ShopTest, ADragStopsTheTurningAndTheNextGlideStartsItAgain) {
  CharacterScroller& s = Open(0, 2);
  RunFrames(30);
  Press(500, 500);
  Move(490, 500);
  EXPECT_FALSE(s.isCurrentCharacterRotating);
  Lift(490, 500);  // a short drag: the same figure glides back
  // Long enough for the 18 frames of a glide. Arriving starts the turning again even though the
  // figure at the centre is the one that was there before.
  RunFrames(40);
  EXPECT_EQ(s.currentCharacter.get(), s.listCharacter[2].get());
  EXPECT_TRUE(s.isCurrentCharacterRotating);
}

// A free character offers Select and hides the price. With a price of 300, 250 coins show Lock,
// while exactly 300 are enough for Unlock.
TEST_F(ShopTest, ThePanelShowsSelectUnlockOrLock) {
  struct Case {
    const char* why;
    int coins, chosen;
    bool price, select, unlock, lock;
  } cases[] = {
      {"free", 0, 0, false, true, false, false},
      {"too expensive", 250, 1, true, false, false, true},
      {"affordable", 300, 1, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Open(c.coins, c.chosen);
    EXPECT_EQ(Shown("Panel/Price"), c.price);
    EXPECT_EQ(Shown("Panel/PriceImg"), c.price);
    EXPECT_EQ(engine_->Find("Panel/Name")->GetComponent<Text>()->text,
              "C" + std::to_string(c.chosen));  // its name, upper-cased
    EXPECT_EQ(Shown("Panel/Select"), c.select);
    EXPECT_EQ(Shown("Panel/Unlock"), c.unlock);
    EXPECT_EQ(Shown("Panel/Lock"), c.lock);
    EXPECT_EQ(engine_->Find("Panel/Coins")->GetComponent<Text>()->text,
              " " + std::to_string(c.coins));
    if (c.price) {
      EXPECT_EQ(engine_->Find("Panel/Price")->GetComponent<Text>()->text, "300");
    }
  }
}

TEST_F(ShopTest, AnOwnedCharacterShowsSelectAndAGlideToAnotherRefreshesThePanel) {
  CharacterScroller& s = Open(1000, 2);
  EXPECT_TRUE(Shown("Panel/Select"));
  Drag(500, 420, 10);  // about one spacing left: figure 3 (300, affordable)
  // More than the 18 frames a glide takes, so the panel is read after figure 3 has arrived.
  RunFrames(30);
  ASSERT_EQ(s.currentCharacter.get(), s.listCharacter[3].get());
  EXPECT_TRUE(Shown("Panel/Unlock"));
  EXPECT_FALSE(Shown("Panel/Select"));
}

TEST_F(ShopTest, BuyingSpendsSavesLeavesTheFigureItsOwnColoursAndShowsSelect) {
  CharacterScroller& s = Open(300, 1);
  MeshRenderer& look = *s.listCharacter[1]->GetComponent<MeshRenderer>();
  Color own = look.color;
  s.UnlockButton();
  EXPECT_EQ(CoinManager::Instance()->Coins(), 0);
  // The material colour becomes white, which leaves the drawn colour equal to the figure's own,
  // since multiplying by white changes nothing.
  EXPECT_EQ(look.GetColor("_Color"), Color::white());  // the shop's white: no tint
  EXPECT_EQ(look.drawnColor(), own);
  EXPECT_EQ(s.listCharacter[3]->GetComponent<MeshRenderer>()->color.g, 0);  // only that one
  EXPECT_TRUE(Shown("Panel/Select"));
  EXPECT_FALSE(Shown("Panel/Unlock"));
  // Read from the file before another frame runs, so the purchase and the new balance must be
  // saved inside the button call and not at some later point.
  PrefsStore disk = OnDisk();
  EXPECT_EQ(disk.GetInt("C1"), 1);
  EXPECT_EQ(disk.GetInt(CoinManager::PPK_COINS), 0);
  RunFrames(1);
  EXPECT_EQ(Sounds("coin"), 1);
  EXPECT_FALSE(Shown("Panel/Price"));  // owned now: nothing left to pay
  EXPECT_FALSE(Shown("Panel/PriceImg"));
  // The template keeps its colour: the next visit shows it red again.
  CharacterScroller& again = Open(0, 1);
  // Open wipes the prefs, so figure 1 is unowned again. The references taken before it belong to
  // the earlier shop and must not be used from here on.
  EXPECT_EQ(again.listCharacter[1]->GetComponent<MeshRenderer>()->color.g, 0);
}

TEST_F(ShopTest, FiguresNotOwnedWearTheLockBadgeUntilBought) {
  // The badge is looked for as a child of the figure under the shop's own constant; the prefab's
  // name, Padlock, plays no part in the search.
  auto badged = [](const CharacterScroller& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.listCharacter.size(); ++i)
      if (s.listCharacter[i]->transform().Find(CharacterScroller::kLockBadge))
        out.push_back(static_cast<int>(i));
    return out;
  };
  CharacterScroller& s = Open(300, 1);
  EXPECT_EQ(badged(s), (std::vector<int>{1, 3, 4}));
  s.UnlockButton();
  // The badge may stay in place until the end of the frame in which the purchase removes it, so a
  // frame runs before the second look.
  RunFrames(1);
  EXPECT_EQ(badged(s), (std::vector<int>{3, 4}));
  // Loads the scene directly because Open would wipe the purchase. The shop is looked up afresh,
  // as the old one went with its scene.
  engine_->LoadSceneNow("Shop");  // the next visit
  RunFrames(1);
  EXPECT_EQ(badged(*engine_->FindObjectOfType<CharacterScroller>()), (std::vector<int>{3, 4}));
}

TEST_F(ShopTest, APurchaseWithoutEnoughCoinsChangesNothing) {
  CharacterScroller& s = Open(250, 1);
  s.UnlockButton();
  RunFrames(1);
  EXPECT_EQ(CoinManager::Instance()->Coins(), 250);
  // Asks for the key itself: a stored 0 would also mean not owned, but a refused purchase must
  // write no entry.
  EXPECT_FALSE(Prefs::HasKey("C1"));
  EXPECT_EQ(s.listCharacter[1]->GetComponent<MeshRenderer>()->color.g, 0);
  EXPECT_TRUE(Shown("Panel/Lock"));
  EXPECT_FALSE(Shown("Panel/Select"));
  EXPECT_EQ(Sounds("coin"), 0);
}

TEST_F(ShopTest, SelectStoresTheChoiceAtOncePlaysTheClickAndOpensTheMenu) {
  CharacterScroller& s = Open(0, 99);  // shown as the last, stored 99 until chosen
  s.SelectButton();
  // Index 99 was clamped to the last figure, 4, and 4 is what gets stored. It is on disk before a
  // frame runs, so the choice does not depend on the scene change that follows.
  EXPECT_EQ(OnDisk().GetInt(CharacterManager::CURRENT_CHARACTER_KEY), 4);
  RunFrames(1);
  EXPECT_EQ(engine_->activeSceneName(), "Menu");
  EXPECT_EQ(Sounds("button"), 1);
}

// ---- Drag-to-scroll ----

class ScrollBehaviorTest : public EconomyLab {
 protected:
  // `fields` follows the component's type, so it is either empty or starts with a comma. Camera
  // and scroll component share one object, so moving it moves the view.
  ScrollBehavior& Open(const std::string& fields) {
    WriteScene("Scroll", R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, 0],
        "components": [{"type": "Camera"}, {"type": "ScrollBehavior")" +
                             fields + "}]}");
    Launch().LoadSceneNow("Scroll");
    RunFrames(1);
    return *engine_->Find("Cam")->GetComponent<ScrollBehavior>();
  }
  // The world length at depth 0.3 of a screen vector from the origin.
  Vec3 World(float dx, float dy) {
    Camera& cam = *engine_->Find("Cam")->GetComponent<Camera>();
    // Taking the difference of two points at the same depth cancels the camera's position, so the
    // result holds even after the camera has moved.
    return cam.ScreenToWorldPoint({dx, dy, 0.3f}) - cam.ScreenToWorldPoint({0, 0, 0.3f});
  }
};

TEST_F(ScrollBehaviorTest, MovesAgainstTheDragFromWhereThePressBegan) {
  ScrollBehavior& s = Open("");
  Transform& tf = s.transform();
  // No camera is named in the scene, so the component falls back on the one on its own object.
  EXPECT_EQ(s.referenceCamera.get(), s.GetComponent<Camera>());
  Pointer(InputEvent::Kind::PointerDown, 100, 100);
  EXPECT_TRUE(s.IsScrolling());
  Pointer(InputEvent::Kind::PointerMove, 100.5f, 100.5f);  // within the precision
  EXPECT_EQ(tf.position(), Vec3::zero());
  Pointer(InputEvent::Kind::PointerMove, 140, 160);
  // The 40 and 60 pixels are counted from the press at 100, 100, not from the small move that was
  // ignored. The camera goes the opposite way to the pointer, hence the minus sign in the check
  // below.
  Vec3 w = World(40, 60);
  EXPECT_NEAR(tf.position().x, 0, kEps);  // x disabled by default
  EXPECT_NEAR(tf.position().y, -w.y, kEps);
  EXPECT_NEAR(tf.position().z, 0, kEps);
  Pointer(InputEvent::Kind::PointerUp, 140, 160);
  EXPECT_FALSE(s.IsScrolling());
  Pointer(InputEvent::Kind::PointerMove, 300, 300);  // not held: nothing
  EXPECT_NEAR(tf.position().y, -w.y, kEps);
}

TEST_F(ScrollBehaviorTest, EachEnabledAxisFollowsItsOwnPart) {
  // The reverse of the defaults: of a drag 50 pixels sideways and 30 up, the sideways part alone
  // must reach the camera.
  ScrollBehavior& s = Open(R"(, "isXAxisEnabled": true, "isYAxisEnabled": false)");
  Pointer(InputEvent::Kind::PointerDown, 100, 100);
  Pointer(InputEvent::Kind::PointerMove, 150, 130);
  Vec3 w = World(50, 30);
  EXPECT_NEAR(s.transform().position().x, -w.x, kEps);
  EXPECT_NEAR(s.transform().position().y, 0, kEps);
}

}  // namespace
}  // namespace fw::testing
