// The primary pointer and touches as the game sees them frame by frame, for
// presses, moves and lifts that fall within one frame or across frames.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "test_support/engine_lab.h"

namespace {

// Writes what it sees each frame, e.g. "DHU B(3,0)": button down, held, up
// this frame, then each touch's phase and position.
class PointerProbe : public fw::Component {
  FW_COMPONENT(PointerProbe)
 public:
  static void Describe(fw::TypeBuilder<PointerProbe>&) {}
  void Update() override {
    std::string s;
    s += fw::Input::GetMouseButtonDown(0) ? "D" : "-";
    s += fw::Input::GetMouseButton(0) ? "H" : "-";
    s += fw::Input::GetMouseButtonUp(0) ? "U" : "-";
    for (int i = 0; i < fw::Input::touchCount(); ++i) {
      fw::Touch t = fw::Input::GetTouch(i);
      s += " ";
      s += "BMSE"[static_cast<int>(t.phase)];
      s += "(" + std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(t.fingerId) +
           ")";
    }
    frames.push_back(s);
  }
  std::vector<std::string> frames;
};

using K = fw::InputEvent::Kind;
struct Step {
  K kind;
  float x;
  int finger = 0;
};

class InputTest : public fw::testing::EngineLab {
 protected:
  // Runs one frame per entry of `frames`, queuing that entry's events first.
  std::vector<std::string> Run(const std::vector<std::vector<Step>>& frames) {
    fw::ComponentRegistry::Global().Add<PointerProbe>();
    WriteScene("S", R"({"name": "Probe", "components": [{"type": "PointerProbe"}]})");
    fw::Engine& engine = NewEngine();
    engine.LoadSceneNow("S");
    engine.RunFrame(0);  // Start
    for (const std::vector<Step>& events : frames) {
      for (const Step& s : events) {
        fw::InputEvent e;
        e.kind = s.kind;
        e.position = {s.x, 0};
        e.pointerId = s.finger;
        engine.input().Queue(e);
      }
      engine.RunFrame((engine.frameCount() + 1) / 60.0);
    }
    std::vector<std::string> seen = engine.Find("Probe")->GetComponent<PointerProbe>()->frames;
    seen.erase(seen.begin());  // the start frame
    return seen;
  }
};

TEST_F(InputTest, PointerAndTouchPhasesFrameByFrame) {
  struct Case {
    const char* name;
    std::vector<std::vector<Step>> frames;
    std::vector<std::string> want;
  } cases[] = {
      {"press, slide, lift over three frames",
       {{{K::PointerDown, 1}}, {{K::PointerMove, 2}}, {{K::PointerUp, 3}}, {}},
       {"DH- B(1,0)", "-H- M(2,0)", "--U E(3,0)", "---"}},
      {"a click within one frame begins, then ends the next frame",
       {{{K::PointerDown, 1}, {K::PointerUp, 1}}, {}, {}},
       {"D-U B(1,0)", "--- E(1,0)", "---"}},
      {"a slide in the frame it lands keeps its Began",
       {{{K::PointerDown, 1}, {K::PointerMove, 2}}, {}},
       {"DH- B(2,0)", "-H- S(2,0)"}},
      {"a double click within one frame: two touches, both end next frame",
       {{{K::PointerDown, 1}, {K::PointerUp, 1}, {K::PointerDown, 2}, {K::PointerUp, 2}}, {}, {}},
       {"D-U B(1,0) B(2,0)", "--- E(1,0) E(2,0)", "---"}},
      {"two fingers, the first lifted early",
       {{{K::PointerDown, 1, 0}, {K::PointerDown, 5, 1}, {K::PointerUp, 1, 0}},
        {{K::PointerUp, 5, 1}},
        {}},
       {"D-U B(1,0) B(5,1)", "--U E(1,0) E(5,1)", "---"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.frames), c.want);
  }
}

}  // namespace
