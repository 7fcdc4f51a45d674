// The bridge over JNI. Every call runs inside its own local frame, so no local
// reference outlives it (the main thread is attached, not inside a native
// method, so nothing else would free them); objects handed out are global
// references, deleted with their last JavaObject.
#include "platform/java/jni_bridge.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/java/jvm.h"

namespace fw {
namespace {

constexpr jint kStaticModifier = 0x0008;  // java.lang.reflect.Modifier.STATIC

// Turns a missing VM into a JavaError, so the bridge's methods can use the result without a null
// test.
JNIEnv* Env() {
  std::string why;
  JNIEnv* env = java::Env(why);
  if (!env) throw JavaError("VM", "", why);
  return env;
}

// Pops every local reference made while it lives.
class LocalFrame {
 public:
  // 32 is the room asked for up front, not a cap on the references made.
  explicit LocalFrame(JNIEnv* env) : env_(env) { env_->PushLocalFrame(32); }
  // Runs during unwinding too, so a JavaError thrown halfway still frees the frame's references.
  // Passing nullptr carries no reference out to the enclosing frame.
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// A null string and a failed copy both come back as "". An exception raised by the failure stays
// pending for the caller's Check.
std::string Text(JNIEnv* env, jstring s) {
  if (!s) return "";
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) return "";
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

// The id is looked up on Object, but the call dispatches virtually, so the object's own override
// runs. `o` must not be null, and an exception from toString is left pending.
std::string ToStringOf(JNIEnv* env, jobject o) {
  jclass object = env->FindClass("java/lang/Object");
  jmethodID toString = env->GetMethodID(object, "toString", "()Ljava/lang/String;");
  return Text(env, static_cast<jstring>(env->CallObjectMethod(o, toString)));
}

// Throws the pending Java exception, cleared, as a JavaError on `className`.`member`.
void Check(JNIEnv* env, std::string_view className, std::string_view member) {
  if (!env->ExceptionCheck()) return;
  jthrowable thrown = env->ExceptionOccurred();
  // Must come before ToStringOf: JNI allows hardly any calls while an exception is pending.
  env->ExceptionClear();
  std::string text = ToStringOf(env, thrown);
  // The exception's own toString can throw as well; that second exception is cleared too, so none
  // stays pending once the JavaError leaves.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    text = "a Java exception";
  }
  throw JavaError(className, member, text);
}

// JNI's FindClass takes slashes where Java source has dots: "java.lang.String" becomes
// "java/lang/String".
std::string Slashed(std::string_view dotted) {
  std::string s(dotted);
  std::replace(s.begin(), s.end(), '.', '/');
  return s;
}

jclass Class(const JavaClass& c) { return static_cast<jclass>(c.ref()); }
jobject Object(const JavaObject& o) { return static_cast<jobject>(o.ref()); }

// `getName` of java.lang.Class (dotted).
std::string ClassName(JNIEnv* env, jclass c) {
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
  return Text(env, static_cast<jstring>(env->CallObjectMethod(c, getName)));
}

// Must run while the local reference's frame is still open. The deleter asks for the environment
// again because the last owner may let go on another thread than the one that made the reference.
std::shared_ptr<void> Global(JNIEnv* env, jobject local) {
  return std::shared_ptr<void>(env->NewGlobalRef(local), [](void* ref) {
    std::string why;
    if (JNIEnv* e = java::Env(why)) e->DeleteGlobalRef(static_cast<jobject>(ref));
  });
}

// A Java null becomes an empty JavaObject. The class name is that of the object itself, which may
// be a subclass of the type the field or method declares.
JavaObject Wrap(JNIEnv* env, jobject local) {
  if (!local) return {};
  return JavaObject(Global(env, local), ClassName(env, env->GetObjectClass(local)));
}

// The table follows the order of the alternatives in JavaArg's variant, as does javaType(); a new
// alternative needs an entry at the same position in both.
const char* Descriptor(const JavaArg& a) {
  static constexpr const char* kDescriptors[] = {"Ljava/lang/String;", "I", "J"};
  return kDescriptors[a.value().index()];
}

// Fills the one union member that matches each argument's type, in argument order. Strings become
// local references, so the values must be used before the caller's LocalFrame ends.
std::vector<jvalue> Values(JNIEnv* env, JavaArgs args) {
  std::vector<jvalue> values;
  for (const JavaArg& a : args) {
    jvalue v{};
    if (auto* s = std::get_if<std::string>(&a.value())) v.l = env->NewStringUTF(s->c_str());
    if (auto* i = std::get_if<std::int32_t>(&a.value())) v.i = *i;
    if (auto* l = std::get_if<std::int64_t>(&a.value())) v.j = *l;
    values.push_back(v);
  }
  return values;
}

// The java.lang.Class of an argument's type: String, int.class or long.class.
jobject ParameterClass(JNIEnv* env, const JavaArg& a) {
  // getMethod matches parameter types exactly: Integer.class would not find a method taking int,
  // so the primitive's class is read from the box's TYPE field.
  if (std::holds_alternative<std::string>(a.value())) return env->FindClass("java/lang/String");
  jclass box = env->FindClass(std::holds_alternative<std::int32_t>(a.value()) ? "java/lang/Integer"
                                                                              : "java/lang/Long");
  return env->GetStaticObjectField(box, env->GetStaticFieldID(box, "TYPE", "Ljava/lang/Class;"));
}

// Java counts void.class as primitive too, which is why DoCall tests for void separately.
bool IsPrimitive(JNIEnv* env, jobject type) {
  jclass classClass = env->FindClass("java/lang/Class");
  return env->CallBooleanMethod(type, env->GetMethodID(classClass, "isPrimitive", "()Z"));
}

jint Modifiers(JNIEnv* env, jobject member, const char* memberClass) {
  jclass c = env->FindClass(memberClass);
  return env->CallIntMethod(member, env->GetMethodID(c, "getModifiers", "()I"));
}

// A public static field of an object type, found by reflection so that its
// declared type (which differs between Android and the desktop) need not be named.
struct ObjectField {
  jfieldID id;
  // A local reference, valid only until the caller's LocalFrame ends.
  jclass type;
};

// getField sees public fields, inherited ones included. The field is checked for being static and
// of an object type before its id is handed out, because JNI's static object accessors do not
// check that themselves.
ObjectField FindObjectField(JNIEnv* env, const JavaClass& c, std::string_view field) {
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID getField =
      env->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  jobject f =
      env->CallObjectMethod(Class(c), getField, env->NewStringUTF(std::string(field).c_str()));
  // `f` is null when the lookup threw, so this has to come before anything is called on it.
  Check(env, c.name(), field);
  jclass fieldClass = env->FindClass("java/lang/reflect/Field");
  auto type = static_cast<jclass>(
      env->CallObjectMethod(f, env->GetMethodID(fieldClass, "getType", "()Ljava/lang/Class;")));
  bool isStatic = Modifiers(env, f, "java/lang/reflect/Field") & kStaticModifier;
  bool primitive = IsPrimitive(env, type);
  Check(env, c.name(), field);
  if (!isStatic) throw JavaError(c.name(), field, "not a static field");
  if (primitive) throw JavaError(c.name(), field, "not a field of an object type");
  return {env->FromReflectedField(f), type};
}

// The descriptor must match the declared type exactly: "J" does not find an int field. A failed
// lookup leaves a Java exception, thrown here as a JavaError before the null id can be used.
jfieldID StaticField(JNIEnv* env, const JavaClass& c, std::string_view field,
                     const char* descriptor) {
  jfieldID id = env->GetStaticFieldID(Class(c), std::string(field).c_str(), descriptor);
  Check(env, c.name(), field);
  return id;
}

// Each method gets the environment, opens a LocalFrame, does its work and calls Check before it
// returns. Results must be copied or made global inside the method, because the frame takes its
// local references with it.
class JniBridge final : public JavaBridge {
 protected:
  JavaClass DoFindClass(std::string_view name) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jclass c = env->FindClass(Slashed(name).c_str());
    Check(env, name, "");
    // Keeps the name as the caller wrote it, which is how later errors and trace lines show it.
    return JavaClass(Global(env, c), std::string(name));
  }

  void DoSetStaticObject(const JavaClass& c, std::string_view field,
                         const JavaObject& value) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    ObjectField f = FindObjectField(env, c, field);
    // SetStaticObjectField does not check types, so an object of the wrong class would be stored
    // unnoticed. An empty value skips the test and stores null.
    if (value && !env->IsInstanceOf(Object(value), f.type))
      throw JavaError(c.name(), field, "cannot hold a " + value.className());
    env->SetStaticObjectField(Class(c), f.id, Object(value));
    Check(env, c.name(), field);
  }

  JavaObject DoGetStaticObject(const JavaClass& c, std::string_view field) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject value = env->GetStaticObjectField(Class(c), FindObjectField(env, c, field).id);
    Check(env, c.name(), field);
    return Wrap(env, value);
  }

  void DoSetStaticLong(const JavaClass& c, std::string_view field, std::int64_t value) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    env->SetStaticLongField(Class(c), StaticField(env, c, field, "J"), value);
    Check(env, c.name(), field);
  }

  std::int64_t DoGetStaticLong(const JavaClass& c, std::string_view field) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jlong value = env->GetStaticLongField(Class(c), StaticField(env, c, field, "J"));
    Check(env, c.name(), field);
    return value;
  }

  void DoSetStaticString(const JavaClass& c, std::string_view field,
                         std::string_view value) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jfieldID id = StaticField(env, c, field, "Ljava/lang/String;");
    env->SetStaticObjectField(Class(c), id, env->NewStringUTF(std::string(value).c_str()));
    Check(env, c.name(), field);
  }

  std::string DoGetStaticString(const JavaClass& c, std::string_view field) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jfieldID id = StaticField(env, c, field, "Ljava/lang/String;");
    // A field holding null reads as "", the same as an empty string.
    std::string value = Text(env, static_cast<jstring>(env->GetStaticObjectField(Class(c), id)));
    Check(env, c.name(), field);
    return value;
  }

  void DoCallStatic(const JavaClass& c, std::string_view method, JavaArgs args) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    // Builds the JNI signature from the arguments: a string and an int32 give
    // "(Ljava/lang/String;I)V". The V is fixed, so a static method with another return type is not
    // found.
    std::string signature = "(";
    for (const JavaArg& a : args) signature += Descriptor(a);
    signature += ")V";
    jmethodID id = env->GetStaticMethodID(Class(c), std::string(method).c_str(), signature.c_str());
    // Stops here when the method is missing; calling with a null id would be undefined.
    Check(env, c.name(), method);
    std::vector<jvalue> values = Values(env, args);
    env->CallStaticVoidMethodA(Class(c), id, values.data());
    Check(env, c.name(), method);
  }

  // By reflection, so the caller names no return type (Android's differ from the desktop's).
  JavaObject DoCall(const JavaObject& target, std::string_view method, JavaArgs args) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    const std::string& owner = target.className();
    jclass classClass = env->FindClass("java/lang/Class");
    jobjectArray parameters =
        env->NewObjectArray(static_cast<jsize>(args.size()), classClass, nullptr);
    jsize i = 0;
    // One class per argument, in order; together they pick the overload.
    for (const JavaArg& a : args)
      env->SetObjectArrayElement(parameters, i++, ParameterClass(env, a));
    jmethodID getMethod =
        env->GetMethodID(classClass, "getMethod",
                         "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;");
    // Searches the object's runtime class for a public method, inherited ones included.
    jobject m = env->CallObjectMethod(env->GetObjectClass(Object(target)), getMethod,
                                      env->NewStringUTF(std::string(method).c_str()), parameters);
    Check(env, owner, method);
    jclass methodClass = env->FindClass("java/lang/reflect/Method");
    jobject returns = env->CallObjectMethod(
        m, env->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;"));
    jclass voidBox = env->FindClass("java/lang/Void");
    jobject voidType = env->GetStaticObjectField(
        voidBox, env->GetStaticFieldID(voidBox, "TYPE", "Ljava/lang/Class;"));
    // Two local references to the same object can differ as pointers, so identity has to be asked
    // of JNI.
    bool isVoid = env->IsSameObject(returns, voidType);
    bool isStatic = Modifiers(env, m, "java/lang/reflect/Method") & kStaticModifier;
    bool primitive = IsPrimitive(env, returns);
    // Covers the reflection calls above, so the flags are not acted on if one of them threw.
    Check(env, owner, method);
    if (isStatic) throw JavaError(owner, method, "a static method: call it on its class");
    // The call below goes through CallObjectMethodA, which is valid only for methods returning a
    // reference; an int result, for example, is refused before the method runs.
    if (!isVoid && primitive)
      throw JavaError(owner, method, "returns a primitive value, not an object");

    jmethodID id = env->FromReflectedMethod(m);
    std::vector<jvalue> values = Values(env, args);
    // JNI has a separate call function for each kind of return. A void method gives an empty
    // JavaObject, the same as a method that returned null.
    if (isVoid) {
      env->CallVoidMethodA(Object(target), id, values.data());
      Check(env, owner, method);
      return {};
    }
    jobject result = env->CallObjectMethodA(Object(target), id, values.data());
    Check(env, owner, method);
    return Wrap(env, result);
  }

  std::string DoToString(const JavaObject& o) override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    std::string text = ToStringOf(env, Object(o));
    Check(env, o.className(), "toString");
    return text;
  }

  JavaObject DoGetActivity() override {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject activity = java::HostActivity(env);
    // HostActivity signals failure by a null with its exception pending; this turns it into a
    // JavaError.
    Check(env, "activity", "");
    return Wrap(env, activity);
  }
};

}  // namespace

// `why` is filled in by java::Env when it fails. PrepareForEngine runs before the bridge exists,
// so its setup is done ahead of the engine's first call.
std::shared_ptr<JavaBridge> MakeJniBridge(const std::filesystem::path& dataDir, std::string& why) {
  JNIEnv* env = java::Env(why);
  if (!env) return nullptr;
  java::PrepareForEngine(env, dataDir);
  return std::make_shared<JniBridge>();
}

}  // namespace fw
