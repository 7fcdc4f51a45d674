// Input: events of the frame (from SDL or an input script) enter one queue and
// are delivered at the frame's input step: pointer notices to the screen control
// they name or hit, presses on colliders through the main camera's ray, and the
// primary pointer's pressed/held/released-this-frame state. Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace fw {

class Engine;
class GameObject;

// Screen coordinates are pixels, origin bottom-left, y up.
struct PointerEvent {
  Vec2 position;
  int pointerId = 0;
};

struct InputEvent {
  // Key is a key going down, KeyUp the same key released.
  enum class Kind { PointerDown, PointerUp, PointerMove, ControlDown, ControlUp, Key, KeyUp };
  Kind kind = Kind::PointerDown;
  Vec2 position;
  int pointerId = 0;
  std::string target;         // control name (ControlDown/Up) or key name (Key)
  bool reportMissing = true;  // a missing control is reported (once per script line)
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  explicit Input(Engine& engine) : engine_(engine) {}

  void Queue(InputEvent e) { queued_.push_back(std::move(e)); }
  // The frame's input step.
  void Deliver();

  // Game-facing state of the current frame (static shorthands on the current engine).
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vec3 mousePosition();
  static int touchCount();
  static Touch GetTouch(int index);
  // Keys by lower-case name ("space", "return", "escape"): went down this frame,
  // is held, was released this frame.
  static bool GetKeyDown(const std::string& key);
  static bool GetKey(const std::string& key);
  static bool GetKeyUp(const std::string& key);

  // Screen controls that hit-test pointers; set by the UI layer when it exists.
  using HitTest = GameObject* (*)(Engine&, Vec2);
  void SetHitTest(HitTest fn) { hitTest_ = fn; }

  // While a modal root is set (a full-screen advert), it takes all pointer input:
  // presses reach only its controls, never colliders or the game's pointer state,
  // and a named action for a control outside it is dropped (one trace note per
  // modal root set). nullptr ends it.
  void SetModal(GameObject* root);

 private:
  void PressColliderAt(Vec2 position);
  bool OutsideModal(GameObject& o) const;
  void NoteDropped(const std::string& target);
  void SendPointer(GameObject& target, bool down, const PointerEvent& e);

  Engine& engine_;
  std::vector<InputEvent> queued_;
  std::vector<InputEvent> delivering_;  // this frame's events, while Deliver runs
  bool down_ = false, held_ = false, up_ = false;
  Vec2 position_;
  struct TrackedTouch {
    Touch touch;
    bool liftedEarly = false;  // lifted in the frame it came down: ends next frame
  };
  std::vector<TrackedTouch> touches_;
  std::vector<std::string> keys_;  // down this frame
  std::vector<std::string> keysUp_;
  std::vector<std::string> keysHeld_;
  Handle<GameObject> pressedControl_;  // receives the matching pointer-up
  HitTest hitTest_ = nullptr;
  Handle<GameObject> modal_;
  bool modalNoted_ = false;
};

}  // namespace fw
