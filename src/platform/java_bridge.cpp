// The bridge's public calls: a `java` trace line each, then the implementation;
// and the current engine's bridge.
#include "platform/java_bridge.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/java/jni_bridge.h"
#include "platform/java/jvm.h"
#include "platform/log.h"
#include "platform/shared.h"
#include "platform/trace.h"

namespace fw {
namespace {

using Line = nlohmann::ordered_json;

// Has three states: not asked yet (null, false), ready (bridge set), and failed (null, true). The
// flag keeps a failed start from being retried and warned about at each Current().
struct CurrentBridge {
  std::shared_ptr<JavaBridge> bridge;
  bool unavailable = false;  // asked once and warned
};
Shared<CurrentBridge> gBridge;

// An int32 argument of 5 becomes {"type": "int", "value": 5}; the ordered JSON type keeps the keys
// in that order.
Line Arg(const JavaArg& a) {
  Line l = {{"type", a.javaType()}};
  std::visit([&](const auto& v) { l["value"] = v; }, a.value());
  return l;
}

Line Args(JavaArgs args) {
  Line list = Line::array();
  for (const JavaArg& a : args) list.push_back(Arg(a));
  return list;
}

// Writes nothing without an engine or with its trace off. Empty class and member names are left
// out, while "args" is written even when it is an empty list.
void TraceCall(std::string_view call, std::string_view className, std::string_view member,
               Line args = Line::array()) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine || !engine->trace().enabled()) return;
  Line l = {{"call", call}};
  if (!className.empty()) l["class"] = className;
  if (!member.empty()) l["member"] = member;
  l["args"] = std::move(args);
  engine->trace().Write("java", l);
}

}  // namespace

// The dot appears only with a member: ("null", "run", "x") reads "Java null.run: x", while ("VM",
// "", "x") reads "Java VM: x".
JavaError::JavaError(std::string_view className, std::string_view member,
                     std::string_view javaMessage)
    : SceneError("Java " + std::string(className) + (member.empty() ? "" : ".") +
                 std::string(member) + ": " + std::string(javaMessage)) {}

// Indexed by the variant's alternative, so the order must match the types JavaArg holds.
const char* JavaArg::javaType() const {
  static constexpr const char* kTypes[] = {"String", "int", "long"};
  return kTypes[value_.index()];
}

// As in the calls below, the trace line is written first, so a call that throws still leaves its
// line.
JavaClass JavaBridge::FindClass(std::string_view name) {
  TraceCall("FindClass", name, "");
  return DoFindClass(name);
}

void JavaBridge::SetStaticObject(const JavaClass& c, std::string_view field,
                                 const JavaObject& value) {
  // An object is traced by its class name, or as JSON null when empty; its contents do not reach
  // the trace.
  TraceCall(
      "SetStatic", c.name(), field,
      Line::array({{{"type", "Object"}, {"value", value ? Line(value.className()) : Line()}}}));
  DoSetStaticObject(c, field, value);
}

JavaObject JavaBridge::GetStaticObject(const JavaClass& c, std::string_view field) {
  TraceCall("GetStatic", c.name(), field);
  return DoGetStaticObject(c, field);
}

void JavaBridge::SetStaticLong(const JavaClass& c, std::string_view field, std::int64_t value) {
  TraceCall("SetStatic", c.name(), field, Args({JavaArg(value)}));
  DoSetStaticLong(c, field, value);
}

std::int64_t JavaBridge::GetStaticLong(const JavaClass& c, std::string_view field) {
  TraceCall("GetStatic", c.name(), field);
  return DoGetStaticLong(c, field);
}

void JavaBridge::SetStaticString(const JavaClass& c, std::string_view field, std::string_view value,
                                 Secrecy secrecy) {
  // A secret's trace entry carries a marker in place of the value; the implementation still
  // receives the real string.
  TraceCall("SetStatic", c.name(), field,
            secrecy == Secrecy::Secret ? Line::array({{{"type", "String"}, {"secret", true}}})
                                       : Args({JavaArg(value)}));
  DoSetStaticString(c, field, value);
}

std::string JavaBridge::GetStaticString(const JavaClass& c, std::string_view field) {
  TraceCall("GetStatic", c.name(), field);
  return DoGetStaticString(c, field);
}

void JavaBridge::CallStatic(const JavaClass& c, std::string_view method, JavaArgs args) {
  TraceCall("CallStatic", c.name(), method, Args(args));
  DoCallStatic(c, method, args);
}

JavaObject JavaBridge::Call(const JavaObject& target, std::string_view method, JavaArgs args) {
  TraceCall("Call", target.className(), method, Args(args));
  // DoCall asks the target for its class, which JNI does not allow on null, so an empty target is
  // refused here.
  if (!target) throw JavaError("null", method, "the target object is null");
  return DoCall(target, method, args);
}

std::string JavaBridge::ToString(const JavaObject& o) {
  // Null gives "" without a trace line, since no Java call is made.
  if (!o) return "";
  TraceCall("Call", o.className(), "toString");
  return DoToString(o);
}

JavaObject JavaBridge::GetActivity() {
  TraceCall("GetActivity", "", "");
  return DoGetActivity();
}

// Creates the JNI bridge on first use and remembers the outcome either way. Returns nullptr when
// Java is unavailable, so callers must test it. The pointer is owned by gBridge; fetch it again
// after Install rather than keeping it.
JavaBridge* JavaBridge::Current() {
  Engine& engine = Engine::Current();
  CurrentBridge& current = gBridge.get();
  if (current.bridge || current.unavailable) return current.bridge.get();
  std::string why;
  current.bridge = MakeJniBridge(engine.config().dataDir, why);
  if (!current.bridge) {
    current.unavailable = true;
    Log::Warning("Java is not available (" + why + "): the game runs without telemetry");
  }
  return current.bridge.get();
}

void JavaBridge::Install(std::shared_ptr<JavaBridge> bridge) {
  Engine::Current();  // the bridge belongs to an engine
  // Resetting the flag lets an installed bridge take over even after a failed start. Installing
  // nullptr returns to the unasked state, so the next Current() tries JNI again.
  gBridge.get() = {std::move(bridge), false};
}

// Optional: the first use of the bridge starts the VM anyway, but would then have to wait for it.
void JavaBridge::Prestart() { java::StartVm(); }

}  // namespace fw
