// The frame's input step: updates the primary pointer and touches, sends
// pointer notices to screen controls and presses to colliders under the pointer.
#include "platform/input.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/trace.h"

namespace fw {

// Ages last frame's state first, then replays the queued events in the order they arrived. The
// one-frame flags and key lists are cleared at the top, so what game code reads stays put until
// the next call.
void Input::Deliver() {
  down_ = up_ = false;
  keys_.clear();
  keysUp_.clear();
  // Runs before the loop below, so a touch that loop turns to Ended stays readable for one frame.
  // A tap down and up in frame 1 reads Began there, Ended in frame 2, and is gone in frame 3.
  std::erase_if(touches_, [](const TrackedTouch& t) { return t.touch.phase == TouchPhase::Ended; });
  for (TrackedTouch& t : touches_) {
    t.touch.phase = t.liftedEarly ? TouchPhase::Ended : TouchPhase::Stationary;
    t.liftedEarly = false;
  }

  // The queue's buffers are swapped, not rebuilt: a handler may queue more for next frame.
  delivering_.clear();
  // queued_ receives the emptied buffer; without the clear, last frame's events would come round
  // again.
  delivering_.swap(queued_);
  for (const InputEvent& e : delivering_) {
    PointerEvent pe{e.position, e.pointerId};
    switch (e.kind) {
      case InputEvent::Kind::PointerDown: {
        // The handle tests false once the modal root is destroyed, so input returns to the game
        // even if SetModal(nullptr) was not called.
        if (modal_) {
          GameObject* control = hitTest_ ? hitTest_(engine_, e.position) : nullptr;
          if (control && !OutsideModal(*control)) {
            // Held as a handle and set before the notice goes out: a control destroyed by its own
            // handler, or later, reads as empty at the release.
            pressedControl_ = control;
            SendPointer(*control, true, pe);
          }
          break;
        }
        // A down and an up in the same frame leave down_ and up_ both true and held_ false.
        down_ = held_ = true;
        position_ = e.position;
        touches_.push_back({{e.pointerId, e.position, TouchPhase::Began}});
        if (hitTest_) {
          if (GameObject* control = hitTest_(engine_, e.position)) {
            pressedControl_ = control;
            SendPointer(*control, true, pe);
          }
        }
        PressColliderAt(e.position);  // screen controls do not block presses on colliders
        break;
      }
      case InputEvent::Kind::PointerUp: {
        up_ = true;
        held_ = false;
        position_ = e.position;
        // One pointer id can come down twice in a frame. For down, up, down, up with id 0, the
        // first up marks the first touch liftedEarly, so the second up must pass over it to reach
        // the second touch.
        for (TrackedTouch& t : touches_) {
          if (t.touch.fingerId != e.pointerId || t.touch.phase == TouchPhase::Ended ||
              t.liftedEarly)
            continue;
          t.touch.position = e.position;
          // A click shorter than a frame still shows its Began; it ends next frame.
          if (t.touch.phase == TouchPhase::Began)
            t.liftedEarly = true;
          else
            t.touch.phase = TouchPhase::Ended;
          break;
        }
        // The release goes to the control that took the press, wherever the pointer is now.
        if (GameObject* control = pressedControl_.get()) SendPointer(*control, false, pe);
        pressedControl_ = nullptr;
        break;
      }
      case InputEvent::Kind::PointerMove:
        position_ = e.position;
        for (TrackedTouch& t : touches_)
          if (t.touch.fingerId == e.pointerId && t.touch.phase != TouchPhase::Ended &&
              !t.liftedEarly) {
            // A touch that began this frame keeps Began, so the game does not miss its start; only
            // its position follows the move.
            if (t.touch.phase != TouchPhase::Began) t.touch.phase = TouchPhase::Moved;
            t.touch.position = e.position;
          }
        break;
      case InputEvent::Kind::ControlDown:
      case InputEvent::Kind::ControlUp: {
        bool down = e.kind == InputEvent::Kind::ControlDown;
        GameObject* control = engine_.Find(e.target);
        if (!control) {
          if (e.reportMissing)
            engine_.ReportError(nullptr, "Input", down ? "down" : "up",
                                "no active object named \"" + e.target + "\"");
          break;
        }
        if (modal_ && OutsideModal(*control)) {
          NoteDropped(e.target);
          break;
        }
        // Named actions go straight to the control and leave down_, touches_ and pressedControl_
        // alone.
        SendPointer(*control, down, pe);
        break;
      }
      case InputEvent::Kind::Key:
        keys_.push_back(e.target);
        // Keeps one entry per key, so repeated Key events do not grow the list.
        if (std::find(keysHeld_.begin(), keysHeld_.end(), e.target) == keysHeld_.end())
          keysHeld_.push_back(e.target);
        break;
      case InputEvent::Kind::KeyUp:
        keysUp_.push_back(e.target);
        // A key pressed and released within one frame is in keys_ and keysUp_ but no longer held.
        std::erase(keysHeld_, e.target);
        break;
    }
  }
}

void Input::SetModal(GameObject* root) {
  modal_ = root;
  modalNoted_ = false;
}

// Compares the top of the object's hierarchy, so the modal root must itself have no parent. With
// modal_ empty everything counts as outside, hence callers test modal_ first.
bool Input::OutsideModal(GameObject& o) const {
  return &o.transform().root().gameObject() != modal_.get();
}

void Input::NoteDropped(const std::string& target) {
  if (modalNoted_) return;
  modalNoted_ = true;
  engine_.trace().Write("input", {{"dropped", target}, {"reason", "a full-screen advert is up"}});
}

void Input::SendPointer(GameObject& target, bool down, const PointerEvent& e) {
  if (down)
    engine_.SendToComponents(target, "OnPointerDown", [&](Component& c) { c.OnPointerDown(e); });
  else
    engine_.SendToComponents(target, "OnPointerUp", [&](Component& c) { c.OnPointerUp(e); });
}

// Without a main camera there is no ray to cast, and the press reaches no collider.
void Input::PressColliderAt(Vec2 position) {
  Camera* cam = Camera::main();
  if (!cam) return;
  RaycastHit hit;
  if (!Physics::Raycast(cam->ScreenPointToRay({position.x, position.y, 0}), hit)) return;
  GameObject& o = hit.collider->gameObject();
  engine_.SendToComponents(o, "OnMouseDown", [](Component& c) { c.OnMouseDown(); });
}

bool Input::GetMouseButtonDown(int button) {
  return button == 0 && Engine::Current().input().down_;
}
bool Input::GetMouseButton(int button) { return button == 0 && Engine::Current().input().held_; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Engine::Current().input().up_; }
Vec3 Input::mousePosition() {
  Vec2 p = Engine::Current().input().position_;
  return {p.x, p.y, 0};
}
int Input::touchCount() { return static_cast<int>(Engine::Current().input().touches_.size()); }
// Indices shift when ended touches are erased; follow a finger across frames by fingerId, not by
// index.
Touch Input::GetTouch(int index) {
  auto& t = Engine::Current().input().touches_;
  if (index < 0 || index >= static_cast<int>(t.size()))
    throw SceneError("touch index " + std::to_string(index) + " out of range");
  return t[static_cast<size_t>(index)].touch;
}
namespace {
bool Has(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}
}  // namespace

bool Input::GetKeyDown(const std::string& key) { return Has(Engine::Current().input().keys_, key); }
bool Input::GetKey(const std::string& key) { return Has(Engine::Current().input().keysHeld_, key); }
bool Input::GetKeyUp(const std::string& key) { return Has(Engine::Current().input().keysUp_, key); }

}  // namespace fw
