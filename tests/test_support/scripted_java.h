// A Java bridge without Java: it records every call, in order, keeps static
// fields in memory, and raises the Java errors a test scripts (a missing class,
// a failing member), as the real bridge does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/java_bridge.h"

namespace fw::testing {

// Calls on fields and methods go through Record, which logs the call first and throws afterwards
// if the test listed that member as failing, so a failed call shows in `calls` but leaves the
// field maps unchanged. A setter stores under the same "Class.field" key that its getter reads, so
// a test can fill a map beforehand or inspect it later. Classes and objects wrap a dummy pointer,
// and their class name alone decides how a call on them is recorded.
class ScriptedJava : public JavaBridge {
 public:
  // One call as text: `SetMsgInt("client_time", int 5)`, `FindClass(a.B)`.
  std::vector<std::string> calls;
  // Classes FindClass does not find; "Class.member" entries that throw.
  std::set<std::string, std::less<>> missingClasses;
  // Matched exactly; a field's entry fails both its get and its set.
  std::set<std::string, std::less<>> failingMembers;
  std::map<std::string, std::int64_t, std::less<>> longs;        // "Class.field"
  std::map<std::string, std::string, std::less<>> strings;       // "Class.field"
  std::map<std::string, std::string, std::less<>> objectFields;  // "Class.field" -> class name
  std::string applicationText = "TestApplication";

  // The calls made on `className`'s members, without the class: `CreateMsg()`.
  std::vector<std::string> CallsOn(std::string_view className) const {
    std::vector<std::string> out;
    // The dot keeps `a.B` from matching calls on `a.BC`; FindClass and GetActivity entries carry
    // no such prefix and drop out.
    std::string prefix = std::string(className) + ".";
    for (const std::string& c : calls)
      if (c.starts_with(prefix)) out.push_back(c.substr(prefix.size()));
    return out;
  }

 protected:
  JavaClass DoFindClass(std::string_view name) override {
    // Recorded before the check, so a lookup that fails is logged too.
    calls.push_back("FindClass(" + std::string(name) + ")");
    if (missingClasses.count(name))
      throw JavaError(name, "", "java.lang.NoClassDefFoundError: " + std::string(name));
    return JavaClass(std::make_shared<int>(0), std::string(name));
  }
  void DoSetStaticObject(const JavaClass& c, std::string_view field,
                         const JavaObject& value) override {
    Record(c.name(), field, value ? "object " + value.className() : "null");
    objectFields[Key(c.name(), field)] = value.className();
  }
  JavaObject DoGetStaticObject(const JavaClass& c, std::string_view field) override {
    Record(c.name(), field, "get");
    auto it = objectFields.find(Key(c.name(), field));
    // Only the class name was stored, so the result is a new object; an unset field or an empty
    // name gives a default one.
    return it == objectFields.end() || it->second.empty() ? JavaObject() : Object(it->second);
  }
  void DoSetStaticLong(const JavaClass& c, std::string_view field, std::int64_t value) override {
    Record(c.name(), field, "long " + std::to_string(value));
    longs[Key(c.name(), field)] = value;
  }
  std::int64_t DoGetStaticLong(const JavaClass& c, std::string_view field) override {
    Record(c.name(), field, "get");
    // A field never set reads as 0, and the lookup itself adds that entry to `longs`.
    return longs[Key(c.name(), field)];
  }
  void DoSetStaticString(const JavaClass& c, std::string_view field,
                         std::string_view value) override {
    Record(c.name(), field, "\"" + std::string(value) + "\"");
    strings[Key(c.name(), field)] = std::string(value);
  }
  std::string DoGetStaticString(const JavaClass& c, std::string_view field) override {
    Record(c.name(), field, "get");
    return strings[Key(c.name(), field)];
  }
  void DoCallStatic(const JavaClass& c, std::string_view method, JavaArgs args) override {
    Record(c.name(), method, Text(args));
  }
  JavaObject DoCall(const JavaObject& target, std::string_view method, JavaArgs args) override {
    Record(target.className(), method, Text(args));
    // Only this method name gets a scripted object, whatever the target; others return a default
    // one.
    return method == "getApplication" ? Object("Application") : JavaObject();
  }
  std::string DoToString(const JavaObject& o) override {
    Record(o.className(), "toString", "");
    // The same text for each object, whatever its class.
    return applicationText;
  }
  JavaObject DoGetActivity() override {
    calls.push_back("GetActivity()");
    return Object("Activity");
  }

 private:
  static std::string Key(std::string_view c, std::string_view member) {
    return std::string(c) + "." + std::string(member);
  }
  static JavaObject Object(const std::string& className) {
    return JavaObject(std::make_shared<int>(0), className);
  }
  static std::string Text(JavaArgs args) {
    std::string s;
    for (const JavaArg& a : args) {
      // A string argument adds at least its quotes, so even an empty one is followed by a
      // separator: an empty string and int 5 give `"", int 5`.
      if (!s.empty()) s += ", ";
      if (auto* text = std::get_if<std::string>(&a.value())) s += "\"" + *text + "\"";
      if (auto* i = std::get_if<std::int32_t>(&a.value())) s += "int " + std::to_string(*i);
      if (auto* l = std::get_if<std::int64_t>(&a.value())) s += "long " + std::to_string(*l);
    }
    return s;
  }
  void Record(std::string_view c, std::string_view member, const std::string& args) {
    calls.push_back(Key(c, member) + "(" + args + ")");
    if (failingMembers.count(Key(c, member)))
      throw JavaError(c, member, "java.lang.NoSuchMethodError: " + std::string(member));
  }
};

}  // namespace fw::testing
