// Contacts of the feet and the other body parts, by the other side's tag, and the
// body parts' shared contact count.
#include <gtest/gtest.h>

#include "level/game_manager.h"
#include "platform/physics/collider.h"
#include "player/collision_check.h"
#include "player/figure_lab.h"
#include "player/foot.h"

namespace fw::testing {
namespace {

class FigureContactTest : public FigureLab {
 protected:
  void SetUp() override {
    FigureLab::SetUp();
    Open("Lab");
    RunSteps(1);
  }
  // A begin-contact notice on `part` from an object tagged `tag`.
  void Touch(const std::string& part, const std::string& tag) {
    GameObject& other = engine_->CreateObject("Other");
    other.SetTag(tag);
    Collision c;
    c.gameObject = &other;
    GameObject& o = Object("Player/" + part);
    for (auto& comp : o.components()) comp->OnCollisionEnter(c);
    DestroyImmediate(other);
  }
};

TEST_F(FigureContactTest, WhatEachContactDoes) {
  struct Case {
    const char* part;
    const char* tag;
    bool land, crash, thud;
  };
  const Case cases[] = {
      {"FootR", "Environment", true, false, true},  // judged on the next step
      {"FootL", "Killer", false, true, true},
      {"FootR", "killer", false, false, false},  // lower case is not deadly to feet
      {"FootR", "Untagged", false, false, false},
      {"Chest", "Environment", true, true, false},  // a body part on the ground
      {"shin_L", "Environment", false, false, false},
      {"ArmR", "killer", false, true, false},
      {"ArmR", "Killer", false, false, false},  // upper case is not deadly to parts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " on " + c.tag);
    SetUp();
    Touch(c.part, c.tag);
    EXPECT_EQ(*PlayerBF::land, c.land);
    EXPECT_EQ(*PlayerBF::fallen, c.crash);
    EXPECT_EQ((*GameManager::instance)->GameEnd, c.crash);
    EXPECT_EQ(CountRoots("Thud"), c.thud ? 1 : 0);
    RunUntil(engine_->time() + 1.1);  // the thud lasts one second
    EXPECT_EQ(CountRoots("Thud"), 0);
  }
}

TEST_F(FigureContactTest, ShinOnTheGroundIsMarkedAndTolerated) {
  Touch("shin_R", "Environment");
  EXPECT_TRUE(Object("Player/shin_R").GetComponent<CollisionCheck>()->shinCrash);
  EXPECT_FALSE(Object("Player/shin_L").GetComponent<CollisionCheck>()->shinCrash);
  EXPECT_FALSE(*PlayerBF::fallen);
}

TEST_F(FigureContactTest, PastSeventyOneContactsAnyPartButAMarkedShinCrashes) {
  Touch("shin_R", "Environment");  // counted, and marks the shin
  for (int i = 1; i < 71; ++i) Touch("ArmR", "Untagged");
  EXPECT_EQ(*CollisionCheck::count, 71);
  EXPECT_FALSE(*PlayerBF::fallen);
  Touch("shin_R", "Untagged");  // a marked shin passes the rule
  EXPECT_FALSE(*PlayerBF::fallen);
  Touch("ArmL", "Untagged");
  EXPECT_TRUE(*PlayerBF::land);
  EXPECT_TRUE(*PlayerBF::fallen);
}

TEST_F(FigureContactTest, FootOnTheGroundBeforeArmingIsForgotten) {
  while (!player_->canJump) RunFrame();
  Touch("FootR", "Environment");
  RunSteps(1);
  EXPECT_FALSE(*PlayerBF::land);
  player_->NowYouCanLand();
  RunSteps(3);
  EXPECT_TRUE(LogsStartingWith("Current Angle").empty());
  EXPECT_FALSE(player_->nailedIt);
}

}  // namespace
}  // namespace fw::testing
