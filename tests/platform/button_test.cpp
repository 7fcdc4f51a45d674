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
#include "platform/text_format.h"
#include "test_support/engine_lab.h"

namespace {

// Records the operations clicks call, in order.
class ClickProbe : public fw::Component {
  FW_COMPONENT(ClickProbe)
 public:
  // The names given here are what "method" in a scene's onClick is matched against. Their order is
  // also the order of the "it has:" list that BadBindingsAreRejectedAtLoad expects, so adding or
  // moving an operation changes that message.
  static void Describe(fw::TypeBuilder<ClickProbe>& t) {
    t.Operation("Ping", &ClickProbe::Ping)
        .Operation("Pong", &ClickProbe::Pong)
        .Operation("Count", &ClickProbe::Count)
        .Operation("Scale", &ClickProbe::Scale)
        .Operation("Say", &ClickProbe::Say)
        .Operation("Flag", &ClickProbe::Flag);
  }
  void Ping() { calls.push_back("Ping"); }
  void Pong() { calls.push_back("Pong"); }
  void Count(int32_t n) { calls.push_back("Count " + std::to_string(n)); }
  // FormatFloat drops trailing zeros where std::to_string would give "2.000000"; the expected
  // "Scale 2" and "Scale 1000" rest on that.
  void Scale(float f) { calls.push_back("Scale " + fw::FormatFloat(f)); }
  void Say(const std::string& text) { calls.push_back("Say " + text); }
  void Flag(bool on) { calls.push_back(on ? "Flag on" : "Flag off"); }
  std::vector<std::string> calls;
};

class ButtonTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    fw::ComponentRegistry::Global().Add<ClickProbe>();
  }
  // A scene with a probe and a button bound by `onClick` (JSON).
  void Open(const std::string& onClick) {
    // `onClick` is pasted in as raw JSON, so it must be a complete array. The button is called
    // "Ok" because Send and Button() look for that name.
    WriteScene("S", R"({"name": "Probe", "components": [{"type": "ClickProbe"}]},
              {"name": "Ok", "components": [{"type": "Button", "onClick": )" +
                        onClick + "}]}");
    // A bad binding makes this load throw DataError, which passes out of Open before any frame
    // runs; the rejection tests catch it there.
    NewEngine().LoadSceneNow("S");
    RunFrame();
  }
  void RunFrame() { engine_->RunFrame((engine_->frameCount() + 1) / 60.0); }
  void Send(fw::InputEvent::Kind kind) {
    // The event waits in the queue until the frame run just below takes it, so a press and its
    // release fall in two successive frames.
    engine_->input().Queue({kind, {}, 0, "Ok"});
    RunFrame();
  }
  void Click() {
    Send(fw::InputEvent::Kind::ControlDown);
    Send(fw::InputEvent::Kind::ControlUp);
  }
  fw::Button& Button() { return *engine_->Find("Ok")->GetComponent<fw::Button>(); }
  // The list lives in the probe itself: the reference is of no use once the probe is destroyed,
  // and it must be fetched again after another Open, which builds a new engine.
  std::vector<std::string>& Calls() {
    return engine_->Find("Probe")->GetComponent<ClickProbe>()->calls;
  }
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
  // The first release used up the press, so this one finds none and the count stays at two.
  Send(fw::InputEvent::Kind::ControlUp);
  EXPECT_EQ(Calls().size(), 2u) << "a release without a press is no click";
}

// Three sequences run before the first check: off throughout, off at the press only, and off at
// the release only. One empty list answers for all three.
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
  // The same button then clicks normally, which shows that the silence came from `interactable`
  // and not from a broken binding.
  Button().interactable = true;
  Click();
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ButtonTest, ClickOnADestroyedTargetIsAReportedSceneError) {
  Open(kPingPong);
  engine_->DestroyImmediate(*engine_->Find("Probe"));
  // Click() is called directly so that the error reaches EXPECT_THROW instead of being raised
  // inside a frame.
  EXPECT_THROW(Button().Click(), fw::SceneError);
}

TEST_F(ButtonTest, BadBindingsAreRejectedAtLoad) {
  struct Case {
    const char* onClick;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"target": {"ref": "Probe:ClickProbe"}, "method": "Reload"}])",
       R"("Reload" is not an operation of ClickProbe (it has: Ping, Pong, Count, Scale, Say, Flag))"},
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
      EXPECT_EQ(e.field(), "Button.onClick[0]");
    }
  }
}

// One binding per case, to an operation of each parameter type (or none).
std::string Bound(const char* method, const char* argument) {
  // `argument` is raw JSON, so a string brings its own quotes; nullptr leaves the key out
  // altogether, which differs from passing "null". Bound("Count", "2") ends in "method": "Count",
  // "argument": 2}].
  std::string call =
      std::string(R"({"target": {"ref": "Probe:ClickProbe"}, "method": ")") + method + "\"";
  if (argument) call += std::string(R"(, "argument": )") + argument;
  return "[" + call + "}]";
}

TEST_F(ButtonTest, ArgumentsReachTheOperationTypedByItsParameter) {
  struct Case {
    const char* method;
    const char* argument;
    const char* call;
  };
  const Case cases[] = {
      {"Count", "2", "Count 2"},          {"Count", "-2147483648", "Count -2147483648"},
      {"Scale", "2.0", "Scale 2"},        {"Scale", "0.25", "Scale 0.25"},
      {"Scale", "1e3", "Scale 1000"},  // an exponent makes a float
      {"Say", R"("hello")", "Say hello"}, {"Say", R"("")", "Say "},
      {"Flag", "true", "Flag on"},        {"Flag", "false", "Flag off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Bound(c.method, c.argument));
    // Each case gets a new engine and so a new probe, whose list holds the notes of this case
    // alone.
    Open(Bound(c.method, c.argument));
    Click();
    EXPECT_EQ(Calls(), (std::vector<std::string>{c.call}));
  }
}

TEST_F(ButtonTest, ArgumentsThatDoNotMatchTheParameterAreRejectedAtLoad) {
  struct Case {
    const char* method;
    const char* argument;  // nullptr: none given
    const char* message;
  };
  // Types must match exactly: 2 is refused for a float although 2.0 is taken, and 2.0 is refused
  // for an int. The range cases lie outside the types: 2147483648 is one above the largest
  // int32_t, and 1e39 exceeds the largest float, about 3.4e38.
  const Case cases[] = {
      {"Count", "2.0", R"("Count" takes an int, not 2.0 (a float))"},
      {"Count", R"("2")", R"("Count" takes an int, not "2" (a string))"},
      {"Count", "true", R"("Count" takes an int, not true (a bool))"},
      {"Count", "2147483648", "2147483648 is out of range for an int"},
      {"Scale", "2", R"("Scale" takes a float, not 2 (an int))"},
      {"Scale", "1e39", "1e+39 is out of range for a float"},
      {"Say", "[1]", R"("Say" takes a string, not [1] (not an argument))"},
      {"Flag", "1", R"("Flag" takes a bool, not 1 (an int))"},
      {"Flag", "null", R"("Flag" takes a bool, not null (not an argument))"},
      {"Ping", "1", R"("Ping" takes no argument)"},
      {"Count", nullptr, R"("Count" takes an int: give it as "argument")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Bound(c.method, c.argument));
    try {
      Open(Bound(c.method, c.argument));
      ADD_FAILURE() << "loaded";
    } catch (const fw::DataError& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.objectPath(), "Ok");
      EXPECT_EQ(e.field(), "Button.onClick[0]");
      EXPECT_NE(e.file().find("S.json"), std::string::npos);
    }
  }
}

TEST_F(ButtonTest, AnErrorNamesTheIndexOfItsBinding) {
  try {
    Open(R"([{"target": {"ref": "Probe:ClickProbe"}, "method": "Ping"},
             {"target": {"ref": "Probe:ClickProbe"}, "method": "Count", "argument": 0.5}])");
    ADD_FAILURE() << "loaded";
  } catch (const fw::DataError& e) {
    // The first binding is valid; 0.5 is no int, so the second one, index 1, is named.
    EXPECT_EQ(e.field(), "Button.onClick[1]");
  }
}

}  // namespace
