// Screen buttons: click bindings checked at load, and a click as a pointer down
// then up on the same control while it is interactable.
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "test_support/temp_dir.h"

namespace {

// Records the operations clicks call, in order.
class ClickProbe : public fw::Component {
  FW_COMPONENT(ClickProbe)
 public:
  static void Describe(fw::TypeBuilder<ClickProbe>& t) {
    t.Operation("Ping", &ClickProbe::Ping).Operation("Pong", &ClickProbe::Pong);
  }
  void Ping() { calls.push_back("Ping"); }
  void Pong() { calls.push_back("Pong"); }
  std::vector<std::string> calls;
};

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::ComponentRegistry& r = fw::ComponentRegistry::Global();
    fw::RegisterPlatformComponents(r);
    r.Add<ClickProbe>();
  }
  // A scene with a probe and a button bound by `onClick` (JSON).
  void Open(const std::string& onClick) {
    std::filesystem::create_directories(dir_.path() / "scenes");
    std::ofstream(dir_.path() / "scenes/S.json")
        << R"({"objects": [{"name": "Probe", "components": [{"type": "ClickProbe"}]},
              {"name": "Ok", "components": [{"type": "Button", "onClick": )"
        << onClick << "}]}]}";
    fw::EngineConfig c;
    c.assets = dir_.path();
    engine_.reset();
    engine_ = std::make_unique<fw::Engine>(c);
    engine_->LoadSceneNow("S");
    RunFrame();
  }
  void RunFrame() { engine_->RunFrame((engine_->frameCount() + 1) / 60.0); }
  void Send(fw::InputEvent::Kind kind) {
    engine_->input().Queue({kind, {}, 0, "Ok"});
    RunFrame();
  }
  void Click() {
    Send(fw::InputEvent::Kind::ControlDown);
    Send(fw::InputEvent::Kind::ControlUp);
  }
  fw::Button& Button() { return *engine_->Find("Ok")->GetComponent<fw::Button>(); }
  std::vector<std::string>& Calls() {
    return engine_->Find("Probe")->GetComponent<ClickProbe>()->calls;
  }

  fw::testing::TempDir dir_;
  std::unique_ptr<fw::Engine> engine_;
};

constexpr const char* kPingPong =
    R"([{"target": {"ref": "Probe:ClickProbe"}, "method": "Ping"},
        {"target": {"ref": "Probe:ClickProbe"}, "method": "Pong"}])";

TEST_F(ButtonTest, ClickCallsTheBoundOperationsInOrder) {
  Open(kPingPong);
  Send(fw::InputEvent::Kind::ControlDown);
  EXPECT_TRUE(Calls().empty()) << "a press alone is no click";
  Send(fw::InputEvent::Kind::ControlUp);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping", "Pong"}));
  Send(fw::InputEvent::Kind::ControlUp);
  EXPECT_EQ(Calls().size(), 2u) << "a release without a press is no click";
}

TEST_F(ButtonTest, NotInteractableAtPressOrReleaseMeansNoClick) {
  Open(kPingPong);
  Button().interactable = false;
  Click();
  Send(fw::InputEvent::Kind::ControlDown);
  Button().interactable = true;
  Send(fw::InputEvent::Kind::ControlUp);
  Send(fw::InputEvent::Kind::ControlDown);
  Button().interactable = false;
  Send(fw::InputEvent::Kind::ControlUp);
  EXPECT_TRUE(Calls().empty());
  Button().interactable = true;
  Click();
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ButtonTest, ClickOnADestroyedTargetIsAReportedSceneError) {
  Open(kPingPong);
  engine_->DestroyImmediate(*engine_->Find("Probe"));
  EXPECT_THROW(Button().Click(), fw::SceneError);
}

TEST_F(ButtonTest, BadBindingsAreRejectedAtLoad) {
  struct Case {
    const char* onClick;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"target": {"ref": "Probe:ClickProbe"}, "method": "Reload"}])",
       R"("Reload" is not an operation of ClickProbe (it has: Ping, Pong))"},
      {R"([{"target": {"ref": "Probe"}, "method": "Ping"}])", "a click target names its component"},
      {R"([{"target": {"ref": "Nobody:ClickProbe"}, "method": "Ping"}])",
       "no object at \"Nobody\""},
      {R"([{"target": {"ref": "Probe:Button"}, "method": "Ping"}])",
       "no Button on \"Probe:Button\""},
      {R"([{"target": {"ref": "Probe:ClickProbe"}}])", "expected {\"target\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onClick);
    try {
      Open(c.onClick);
      ADD_FAILURE() << "loaded";
    } catch (const fw::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.field(), "Button.onClick");
    }
  }
}

}  // namespace
