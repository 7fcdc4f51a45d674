// The action button's shared events: the press gate, and handlers that come and
// go with the figure and the button.
#include "player/button_jump.h"

#include <gtest/gtest.h>

#include "level/game_manager.h"
#include "platform/input.h"
#include "player/figure_lab.h"

namespace fw::testing {
namespace {

// Drives the action button through queued input and checks who hears it. A press goes from the
// input queue through a frame to the button's shared events, and from there to the figure's
// handlers and this counter. Later tests destroy the figure and the button and look at which
// handlers remain. The counter is global because the handler is a plain function, so the fixture
// zeroes it before each test.
int gDowns = 0;
void CountDown() { ++gDowns; }

class ActionButtonTest : public FigureLab {
 protected:
  void SetUp() override {
    FigureLab::SetUp();
    gDowns = 0;
    Open("Lab");
    RunFrame();
  }
  void Press(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    e.target = "ActionButton";
    engine_->input().Queue(e);
    RunFrame();
  }
  // Usable only while the Managers object exists, since the instance is dereferenced unchecked.
  GameManager& Controller() { return **GameManager::instance; }
};

TEST_F(ActionButtonTest, PressesPassOnlyWhileTheControllerAllowsThem) {
  ButtonJump::OnPointerDown->Add(&CountDown);
  Press(InputEvent::Kind::ControlDown);
  EXPECT_EQ(gDowns, 0);
  EXPECT_FALSE(player_->squatting);

  Controller().changeCanPress();
  Press(InputEvent::Kind::ControlDown);
  EXPECT_EQ(gDowns, 1);
  // The press has reached the handlers by now, but the figure's squat is checked only after a
  // step.
  RunSteps(1);
  EXPECT_TRUE(player_->squatting);

  DestroyImmediate(Object("Managers"));  // no controller: every touch is dropped
  Press(InputEvent::Kind::ControlDown);
  EXPECT_EQ(gDowns, 1);
}

TEST_F(ActionButtonTest, ReleaseOfADroppedPressDoesNothingToAStandingFigure) {
  Press(InputEvent::Kind::ControlDown);  // still in the introduction: dropped
  // Opened between press and release, so the release comes with presses allowed but no accepted
  // press before it.
  Controller().changeCanPress();
  Press(InputEvent::Kind::ControlUp);
  RunSteps(1);
  EXPECT_FALSE(player_->releaseQueued);
  EXPECT_FALSE(player_->squatting);
  EXPECT_FALSE(player_->shouldJump);
  EXPECT_EQ(CountRoots("Svoosh"), 0);
}

TEST_F(ActionButtonTest, QuickTapThroughTheButtonTakesOffInOneStep) {
  Controller().changeCanPress();
  RunSteps(1);
  InputEvent e;
  e.target = "ActionButton";
  e.kind = InputEvent::Kind::ControlDown;
  // Both events are queued before any frame runs, unlike with Press, which runs one after each
  // event.
  engine_->input().Queue(e);
  e.kind = InputEvent::Kind::ControlUp;
  engine_->input().Queue(e);
  RunSteps(1);
  EXPECT_TRUE(player_->squatting);
  EXPECT_EQ(player_->ulr, -10);
  EXPECT_EQ(CountRoots("Svoosh"), 1);
}

TEST_F(ActionButtonTest, FigureTakesOnlyItsOwnHandlersAndTheButtonTakesAll) {
  Controller().changeCanPress();
  ButtonJump::OnPointerDown->Add(&CountDown);
  // Two for the down event: the figure's own handler and CountDown. The up event has only the
  // figure's.
  ASSERT_EQ(ButtonJump::OnPointerDown->size(), 2u);
  ASSERT_EQ(ButtonJump::OnPointerUp->size(), 1u);

  DestroyImmediate(Object("Player"));
  EXPECT_EQ(ButtonJump::OnPointerDown->size(), 1u);
  EXPECT_TRUE(ButtonJump::OnPointerUp->empty());
  Press(InputEvent::Kind::ControlDown);
  Press(InputEvent::Kind::ControlUp);  // nobody listens: nothing happens
  // CountDown still ran once, so removing the figure's handlers left the others working.
  EXPECT_EQ(gDowns, 1);

  DestroyImmediate(Object("ActionButton"));
  // Even the handler added by the test goes with the button.
  EXPECT_TRUE(ButtonJump::OnPointerDown->empty());
}

}  // namespace
}  // namespace fw::testing
