// Parsing and frame scheduling of input scripts.
#include "app/input_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/options.h"
#include "platform/camera.h"
#include "platform/engine.h"

namespace fw::app {

namespace {

using Kind = ScriptAction::Kind;

// Script times stay within int frame numbers.
constexpr double kMaxTime = (INT_MAX - 2) / 60.0;

struct ActionName {
  std::string_view name;
  Kind kind;
};
constexpr ActionName kActions[] = {
    {"down", Kind::Down},
    {"up", Kind::Up},
    {"click", Kind::Click},
    {"tap", Kind::Tap},
    {"tap-object", Kind::TapObject},
    {"drag", Kind::Drag},
    {"key", Kind::Key},
    {"key-down", Kind::KeyDown},
    {"key-up", Kind::KeyUp},
    {"pause", Kind::Pause},
    {"resume", Kind::Resume},
    {"quit", Kind::Quit},
};

// The whole text must be one number: "1.5s" leaves characters over and is refused. from_chars also
// accepts "inf" and "nan", hence the isfinite test.
std::optional<double> ParseFinite(std::string_view text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// Reads one line's fields, failing with the file and line number.
class LineReader {
 public:
  LineReader(std::string_view text, std::string_view file, int line)
      : text_(text), file_(file), line_(line) {}

  [[noreturn]] void Fail(const std::string& message) const {
    throw UsageError(fmt::format("{}:{}: {}", file_, line_, message));
  }
  // At the end of the line this returns an empty view, which Number then reports as a missing
  // value.
  std::string_view Word() {
    SkipSpace();
    size_t end = text_.find_first_of(" \t", pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view w = text_.substr(pos_, end - pos_);
    pos_ = end;
    return w;
  }
  double Number(const char* what) {
    std::string_view w = Word();
    auto v = ParseFinite(w);
    if (!v) Fail(fmt::format("expected {}, got \"{}\"", what, w));
    return *v;
  }
  // The rest of the line, trimmed: names may hold spaces.
  std::string Name(std::string_view action) {
    SkipSpace();
    std::string_view rest = text_.substr(pos_);
    rest = rest.substr(0, rest.find_last_not_of(" \t") + 1);
    if (rest.empty()) Fail(fmt::format("{} needs a name", action));
    pos_ = text_.size();
    return std::string(rest);
  }
  // Refuses leftovers, so "1 tap 10 20 30" fails on the "30" instead of ignoring it.
  void End(std::string_view action) {
    SkipSpace();
    if (pos_ < text_.size())
      Fail(fmt::format("unexpected \"{}\" after {}", text_.substr(pos_), action));
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // Views only: the line and the file name must outlive the reader, as they do within one pass of
  // Parse's loop.
  std::string_view text_;
  std::string_view file_;
  int line_;
  size_t pos_ = 0;
};

ScriptAction ParseLine(LineReader& r, int line) {
  ScriptAction a;
  a.line = line;
  a.time = r.Number("a time in seconds");
  // The upper limit keeps time * 60 within int, which EntryFrame's cast relies on.
  if (a.time < 0 || a.time > kMaxTime) r.Fail(fmt::format("time {} is out of range", a.time));
  std::string_view action = r.Word();
  auto it = std::find_if(std::begin(kActions), std::end(kActions),
                         [&](const ActionName& n) { return n.name == action; });
  if (it == std::end(kActions)) r.Fail(fmt::format("unknown action \"{}\"", action));
  a.kind = it->kind;
  auto point = [&] {
    float x = static_cast<float>(r.Number("an x pixel"));
    float y = static_cast<float>(r.Number("a y pixel"));
    return Vec2{x, y};
  };
  switch (a.kind) {
    case Kind::Down:
    case Kind::Up:
    case Kind::Click:
    case Kind::TapObject:
    case Kind::Key:
    case Kind::KeyDown:
    case Kind::KeyUp:
      // Name takes the rest of the line, so "2 click Play Again" targets "Play Again" and End
      // finds nothing left.
      a.target = r.Name(action);
      break;
    case Kind::Tap:
      a.from = point();
      break;
    case Kind::Drag:
      a.from = point();
      a.to = point();
      a.seconds = r.Number("a length in seconds");
      if (a.seconds < 0 || a.seconds > kMaxTime) r.Fail("drag length is out of range");
      break;
    case Kind::Pause:
    case Kind::Resume:
    case Kind::Quit:
      break;
  }
  r.End(action);
  return a;
}

InputEvent Pointer(InputEvent::Kind kind, Vec2 at) {
  InputEvent e;
  e.kind = kind;
  e.position = at;
  return e;
}

InputEvent Named(InputEvent::Kind kind, const std::string& name, bool reportMissing = true) {
  InputEvent e;
  e.kind = kind;
  e.target = name;
  e.reportMissing = reportMissing;
  return e;
}

// The screen point of the object's centre through the live main camera; an
// error text instead when there is none to tap.
std::optional<Vec2> ScreenPointOf(Engine& engine, const std::string& name, std::string& error) {
  GameObject* o = engine.Find(name);
  if (!o) {
    error = fmt::format("no active object named \"{}\"", name);
    return std::nullopt;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    error = fmt::format("no main camera to tap \"{}\" through", name);
    return std::nullopt;
  }
  Vec3 p = cam->WorldToScreenPoint(o->transform().position());
  // A depth of zero or less is not in front of the camera, so its x and y give no point to press.
  if (p.z <= 0) {
    error = fmt::format("\"{}\" is behind the main camera", name);
    return std::nullopt;
  }
  return Vec2{p.x, p.y};
}

}  // namespace

int EntryFrame(double seconds) {
  int n = std::max(1, static_cast<int>(std::ceil(seconds * 60)));
  while (n > 1 && FrameRealTime(n - 1) >= seconds) --n;
  while (FrameRealTime(n) < seconds) ++n;
  return n;
}

InputScript::InputScript(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {
  // Play stops at the first action not yet due, so the list must be in time order. The stable sort
  // keeps actions of equal time in file order.
  std::stable_sort(actions_.begin(), actions_.end(),
                   [](const ScriptAction& a, const ScriptAction& b) { return a.time < b.time; });
}

InputScript InputScript::Parse(std::istream& in, std::string_view name) {
  std::vector<ScriptAction> actions;
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    // Blank and comment lines count too, so that reported numbers match the file.
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    LineReader reader(text, name, number);
    actions.push_back(ParseLine(reader, number));
  }
  return InputScript(std::move(actions));
}

InputScript InputScript::Load(const std::filesystem::path& file) {
  // A folder opens like a file and reads as empty: refused by name first.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw UsageError(fmt::format("cannot read the input script {}: not a file", file.string()));
  std::ifstream in(file);
  if (!in) throw UsageError(fmt::format("cannot read the input script {}", file.string()));
  InputScript script = Parse(in, file.string());
  // A read error ends getline just as the end of the file does; without this check a script cut
  // short would pass as complete.
  if (in.bad()) throw UsageError(fmt::format("cannot read the input script {}", file.string()));
  return script;
}

// Call it with consecutive frame numbers: Deliver ignores frames outside a follow-up's span, so a
// skipped number could lose a release. Follow-ups go before new actions, so a release made last
// frame precedes a press entered in this one. False means the script has quit, and stays false.
bool InputScript::Play(Engine& engine, int frame) {
  if (quit_) return false;
  // Follow-ups in the order made; each costs this frame only what it delivers.
  for (FollowUp& f : later_) f.Deliver(engine.input(), frame);
  std::erase_if(later_, [frame](const FollowUp& f) { return f.Done(frame); });
  // Enters all that is due, several actions a frame if need be, but nothing listed after a quit.
  while (!quit_ && next_ < actions_.size() && EntryFrame(actions_[next_].time) <= frame)
    Enter(engine, actions_[next_++], frame);
  return !quit_;
}

void InputScript::FollowUp::Deliver(Input& input, int frame) const {
  if (frame < first || frame > last) return;
  if (!drag) {
    input.Queue(event);
    return;
  }
  // One position a frame along the line, the last exactly at its end, then the release.
  int i = frame - first + 1, steps = last - first + 1;
  // For a drag from x 0 to x 30 over three frames, t is 1/3, then 2/3, giving 10 and 20; the last
  // step takes the end point itself, free of float rounding.
  float t = static_cast<float>(i) / static_cast<float>(steps);
  Vec2 p = i == steps ? to : Vec2{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
  input.Queue(Pointer(InputEvent::Kind::PointerMove, p));
  if (i == steps) input.Queue(Pointer(InputEvent::Kind::PointerUp, to));
}

// The release comes a frame later at the same point, even if what was pressed has moved since.
void InputScript::Press(Engine& engine, Vec2 at, int frame) {
  engine.input().Queue(Pointer(InputEvent::Kind::PointerDown, at));
  Later(frame + 1, Pointer(InputEvent::Kind::PointerUp, at));
}

void InputScript::Enter(Engine& engine, const ScriptAction& a, int frame) {
  using E = InputEvent::Kind;
  Input& input = engine.input();
  switch (a.kind) {
    case Kind::Down:
      input.Queue(Named(E::ControlDown, a.target));
      break;
    case Kind::Up:
      input.Queue(Named(E::ControlUp, a.target));
      break;
    case Kind::Click:
      input.Queue(Named(E::ControlDown, a.target));
      Later(frame + 1, Named(E::ControlUp, a.target, false));  // a missing control: one report
      break;
    case Kind::Tap:
      Press(engine, a.from, frame);
      break;
    case Kind::TapObject: {
      std::string error;
      // The object is looked up when the tap enters, not when the script is parsed, so it is
      // tapped where it stands at that moment.
      if (auto at = ScreenPointOf(engine, a.target, error)) {
        Press(engine, *at, frame);
      } else {
        // Posted, so the report carries the frame the tap enters.
        std::string message = fmt::format("input script line {}: {}", a.line, error);
        // The message is captured by copy because the local string is gone once this case ends.
        engine.Post(
            [&engine, message] { engine.ReportError(nullptr, "Input", "tap-object", message); });
      }
      break;
    }
    case Kind::Drag: {
      // At least one step, so a drag of 0 s still moves and releases in the frame after the press.
      // A drag of 0.05 s entered at frame 60 has three steps, in frames 61 to 63.
      int steps = std::max(1, static_cast<int>(std::lround(a.seconds * 60)));
      input.Queue(Pointer(E::PointerDown, a.from));
      FollowUp f;
      f.first = frame + 1;
      f.last = frame + steps;
      f.drag = true;
      f.from = a.from;
      f.to = a.to;
      later_.push_back(std::move(f));
      break;
    }
    case Kind::Key:
      input.Queue(Named(E::Key, a.target));
      Later(frame + 1, Named(E::KeyUp, a.target));
      break;
    case Kind::KeyDown:
      input.Queue(Named(E::Key, a.target));
      break;
    case Kind::KeyUp:
      input.Queue(Named(E::KeyUp, a.target));
      break;
    case Kind::Pause:
      // Play does not look at the pause: script frames go on counting, so a later resume line is
      // still reached.
      engine.Pause();
      break;
    case Kind::Resume:
      engine.Resume();
      break;
    case Kind::Quit:
      engine.Quit();
      // Ends the loop in Play, which then returns false; both run loops break on that before
      // running the frame.
      quit_ = true;
      break;
  }
}

}  // namespace fw::app
