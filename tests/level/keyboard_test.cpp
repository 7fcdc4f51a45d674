// The desktop's keys on a screen: Space and Enter hold the first active primary
// control, Escape clicks the first active back control or asks to quit, and
// nothing answers while an advert is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/register_components.h"
#include "level/keyboard_shortcuts.h"
#include "platform/input.h"
#include "test_support/engine_lab.h"

namespace fw::testing {
namespace {

// Counts the pointer notices its control gets, as "<name> down" / "<name> up".
std::vector<std::string>& Pressed() {
  static std::vector<std::string> seen;
  return seen;
}
class PressSpy : public Component {
  FW_COMPONENT(PressSpy)
 public:
  static void Describe(TypeBuilder<PressSpy>&) {}
  void OnPointerDown(const PointerEvent&) override {
    Pressed().push_back(gameObject().name() + " down");
  }
  void OnPointerUp(const PointerEvent&) override {
    Pressed().push_back(gameObject().name() + " up");
  }
};

class KeyboardTest : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    ComponentRegistry::Global().Add<PressSpy>();
    RegisterGameComponents(ComponentRegistry::Global());
    Pressed().clear();
    // A screen like the level's: the lose screen's restart wins over the action
    // button once shown; a quit panel like the menu's behind Escape.
    WriteScene("Screen", R"(
      {"name": "Keys", "components": [{"type": "KeyboardShortcuts",
          "primary": ["Lose/Restart", "Action"], "back": ["QuitPanel/No"],
          "onBack": [{"target": {"ref": "Quit:QuitConfirmation"}, "method": "Ask"}]}]},
      {"name": "Quit", "components": [{"type": "QuitConfirmation", "QuitPanel": {"ref": "QuitPanel"}}]},
      {"name": "Action", "components": [{"type": "PressSpy"}]},
      {"name": "Lose", "active": false, "children": [{"name": "Restart", "components": [{"type": "PressSpy"}]}]},
      {"name": "QuitPanel", "children": [
        {"name": "No", "components": [{"type": "Button", "onClick": [{"target": {"ref": "Quit:QuitConfirmation"}, "method": "Cancel"}]}]},
        {"name": "Yes", "components": [{"type": "Button", "onClick": [{"target": {"ref": "Quit:QuitConfirmation"}, "method": "Quit"}]}]}]},
      {"name": "AdCard", "active": false})");
    NewEngine().LoadSceneNow("Screen");
    RunFrames(1);
  }
  void Key(InputEvent::Kind kind, const std::string& name) {
    InputEvent e;
    e.kind = kind;
    e.target = name;
    engine_->input().Queue(e);
    RunFrames(1);
  }
  void Down(const std::string& k) { Key(InputEvent::Kind::Key, k); }
  void Up(const std::string& k) { Key(InputEvent::Kind::KeyUp, k); }
  bool Shown(const std::string& path) { return engine_->Find(path) != nullptr; }
  // A root object, active or not (Find sees active ones only).
  GameObject& Root(const std::string& name) {
    for (GameObject* o : engine_->rootObjects())
      if (o->name() == name) return *o;
    throw std::runtime_error("no root " + name);
  }
};

TEST_F(KeyboardTest, SpaceAndEnterHoldTheFirstActivePrimaryControl) {
  Down("space");
  EXPECT_EQ(Pressed(), (std::vector<std::string>{"Action down"}));
  // The lose screen comes up while Space is held: the release still goes to the action button.
  Root("Lose").SetActive(true);
  Up("space");
  Down("return");
  Up("return");
  EXPECT_EQ(Pressed(),
            (std::vector<std::string>{"Action down", "Action up", "Restart down", "Restart up"}));
  Down("a");  // other keys press nothing
  EXPECT_EQ(Pressed().size(), 4u);
}

TEST_F(KeyboardTest, EscapeAsksToQuitNoClosesAndEnterConfirms) {
  EXPECT_FALSE(Shown("QuitPanel"));
  Down("escape");
  EXPECT_TRUE(Shown("QuitPanel"));
  Down("escape");  // the panel's NO is the back control now
  EXPECT_FALSE(Shown("QuitPanel"));
  EXPECT_FALSE(engine_->quitRequested());

  // Enter on the panel: its YES, named first among the primary controls.
  auto& keys = *engine_->Find("Keys")->GetComponent<KeyboardShortcuts>();
  keys.primary.insert(keys.primary.begin(), "QuitPanel/Yes");
  Down("escape");
  Down("return");
  Up("return");
  EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(KeyboardTest, NothingAnswersWhileAnAdvertIsUpButAHeldKeyStillLetsGo) {
  Down("space");
  Root("AdCard").SetActive(true);
  Down("escape");
  Down("return");
  EXPECT_FALSE(Shown("QuitPanel"));
  Up("space");
  EXPECT_EQ(Pressed(), (std::vector<std::string>{"Action down", "Action up"}));
}

}  // namespace
}  // namespace fw::testing
