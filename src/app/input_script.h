// Scripted input (`--input FILE`): one action a line, `<real-seconds> <action> [args]`,
// entering the engine's input queue like real events, on a frame schedule that
// depends on the script only.
//
//   4.5 down ActionButton      ControlDown on the named screen control
//   4.6 up ActionButton        ControlUp
//   5 click PlayButton         ControlDown now, ControlUp one frame later
//   6 tap 360 640              PointerDown at pixels (origin bottom-left), PointerUp next frame
//   7 tap-object Ball          a tap at the object's centre through the main camera
//   8 drag 100 200 300 200 0.5 PointerDown, one PointerMove a frame along the line, PointerUp
//   9 key escape               a tap of the key: Key now, KeyUp one frame later
//   9 key-down space           Key (held until its key-up)
//   9.5 key-up space           KeyUp
//   10 pause / resume / quit   the application notices; quit ends the run
//
// Names run to the end of the line, so they may hold spaces. Lines starting with
// `#` and blank lines are skipped.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace fw {
class Engine;
}

namespace fw::app {

struct ScriptAction {
  enum class Kind {
    Down,
    Up,
    Click,
    Tap,
    TapObject,
    Drag,
    Key,
    KeyDown,
    KeyUp,
    Pause,
    Resume,
    Quit
  };
  double time = 0;  // real seconds
  Kind kind = Kind::Down;
  std::string target;  // control, object or key name
  Vec2 from, to;       // tap: from; drag: from to `to`
  double seconds = 0;  // drag length
  int line = 0;
};

// Headless frames count from 1; frame n runs at real time n / 60 (computed, never summed).
inline double FrameRealTime(int frame) { return frame / 60.0; }
// The first frame whose real time is at or after `seconds`.
int EntryFrame(double seconds);

class InputScript {
 public:
  // Throws UsageError naming `name` and the line of the first malformed line.
  static InputScript Parse(std::istream& in, std::string_view name);
  static InputScript Load(const std::filesystem::path& file);

  // In entry order: by time, same times in file order.
  const std::vector<ScriptAction>& actions() const { return actions_; }

  // Called before frame `frame` runs, for every frame in turn (paused ones too):
  // queues the input entering that frame. False once a `quit` has ended the run.
  // A target that cannot be found is one error report in the trace; the run goes on.
  bool Play(Engine& engine, int frame);

 private:
  explicit InputScript(std::vector<ScriptAction> actions);
  void Enter(Engine& engine, const ScriptAction& a, int frame);
  void Press(Engine& engine, Vec2 at, int frame);
  // Events an action delivers in later frames: one event (a release), or a
  // drag's moves and release, made frame by frame so a long drag costs no memory.
  struct FollowUp {
    int first = 0, last = 0;  // the frames it delivers in
    InputEvent event;         // not a drag: delivered in `first`
    bool drag = false;
    Vec2 from{}, to{};
    void Deliver(Input& input, int frame) const;
    bool Done(int frame) const { return frame >= last; }
  };
  void Later(int frame, InputEvent e) {
    later_.push_back({.first = frame, .last = frame, .event = std::move(e)});
  }

  std::vector<ScriptAction> actions_;
  size_t next_ = 0;              // the cursor over the sorted actions
  std::vector<FollowUp> later_;  // in the order made
  bool quit_ = false;
};

}  // namespace fw::app
