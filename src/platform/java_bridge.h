// The bridge to the Java side of the app: classes by name, static fields read
// and written, static methods called with typed arguments, methods called on a
// Java object, and the host activity. On the desktop it runs on an embedded JVM
// (started once per process, `-Xrs`, so the game keeps its signals); on Android
// the same calls go to the app's own VM.
//
// Main thread only; every call is synchronous. A Java exception (a missing class,
// field or method, or one thrown by the Java code) is cleared and thrown as
// JavaError naming the class and member; being a scene error, it ends the
// current callback. Every call is one trace line of kind `java` (call, class,
// member, arguments), written before the call; a secret argument shows as
// `"secret": true`, never its value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/errors.h"

namespace fw {

class JavaError : public SceneError {
 public:
  // `member` empty for the class itself.
  JavaError(std::string_view className, std::string_view member, std::string_view javaMessage);
};

// A reference to a Java object (an implementation's handle); empty is Java's null.
class JavaObject {
 public:
  JavaObject() = default;
  JavaObject(std::shared_ptr<void> ref, std::string className)
      : ref_(std::move(ref)), className_(std::move(className)) {}
  explicit operator bool() const { return ref_ != nullptr; }
  void* ref() const { return ref_.get(); }
  // The object's class, dotted ("com.example.Thing"); empty for null.
  const std::string& className() const { return className_; }

 private:
  std::shared_ptr<void> ref_;
  std::string className_;
};

// A Java class found by name.
class JavaClass {
 public:
  JavaClass(std::shared_ptr<void> ref, std::string name)
      : ref_(std::move(ref)), name_(std::move(name)) {}
  void* ref() const { return ref_.get(); }
  const std::string& name() const { return name_; }

 private:
  std::shared_ptr<void> ref_;
  std::string name_;
};

// One argument of a Java call, with its Java type: String, int or long. The
// int and long overloads of a method are distinct, so the C++ type chooses:
// an `int32_t` goes as int, an `int64_t` as long.
class JavaArg {
 public:
  JavaArg(const char* s) : value_(std::string(s)) {}
  JavaArg(std::string_view s) : value_(std::string(s)) {}
  JavaArg(const std::string& s) : value_(s) {}
  JavaArg(std::int32_t i) : value_(i) {}
  JavaArg(std::int64_t l) : value_(l) {}

  const std::variant<std::string, std::int32_t, std::int64_t>& value() const { return value_; }
  const char* javaType() const;  // "String", "int" or "long"

 private:
  std::variant<std::string, std::int32_t, std::int64_t> value_;
};

using JavaArgs = std::initializer_list<JavaArg>;

enum class Secrecy { Shown, Secret };

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  // `name` dotted: "com.example.Thing".
  JavaClass FindClass(std::string_view name);

  void SetStaticObject(const JavaClass& c, std::string_view field, const JavaObject& value);
  JavaObject GetStaticObject(const JavaClass& c, std::string_view field);
  void SetStaticLong(const JavaClass& c, std::string_view field, std::int64_t value);
  std::int64_t GetStaticLong(const JavaClass& c, std::string_view field);
  void SetStaticString(const JavaClass& c, std::string_view field, std::string_view value,
                       Secrecy secrecy = Secrecy::Shown);
  std::string GetStaticString(const JavaClass& c, std::string_view field);

  // A static method returning void, chosen by its arguments' Java types.
  void CallStatic(const JavaClass& c, std::string_view method, JavaArgs args = {});
  // A public method of `target` returning an object (empty for null) or void (empty).
  JavaObject Call(const JavaObject& target, std::string_view method, JavaArgs args = {});
  // The object's Java text form (`toString`); "" for null.
  std::string ToString(const JavaObject& o);
  // The app's activity, from the engine's Java player class.
  JavaObject GetActivity();

  // The current engine's bridge: nullptr when Java cannot run here (one warning,
  // through the log switch, the first time an engine asks). SceneError when no
  // engine exists.
  static JavaBridge* Current();
  // Replaces the current engine's bridge (tests install a scripted one).
  static void Install(std::shared_ptr<JavaBridge> bridge);
  // Starts the desktop's VM on a worker thread, so that the first call does not
  // wait the VM's whole start. Any thread; once per process.
  static void Prestart();

 protected:
  virtual JavaClass DoFindClass(std::string_view name) = 0;
  virtual void DoSetStaticObject(const JavaClass& c, std::string_view field,
                                 const JavaObject& value) = 0;
  virtual JavaObject DoGetStaticObject(const JavaClass& c, std::string_view field) = 0;
  virtual void DoSetStaticLong(const JavaClass& c, std::string_view field, std::int64_t value) = 0;
  virtual std::int64_t DoGetStaticLong(const JavaClass& c, std::string_view field) = 0;
  virtual void DoSetStaticString(const JavaClass& c, std::string_view field,
                                 std::string_view value) = 0;
  virtual std::string DoGetStaticString(const JavaClass& c, std::string_view field) = 0;
  virtual void DoCallStatic(const JavaClass& c, std::string_view method, JavaArgs args) = 0;
  virtual JavaObject DoCall(const JavaObject& target, std::string_view method, JavaArgs args) = 0;
  virtual std::string DoToString(const JavaObject& o) = 0;
  virtual JavaObject DoGetActivity() = 0;
};

}  // namespace fw
