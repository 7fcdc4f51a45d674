// The desktop's embedded JVM: created once per process on a worker thread,
// never destroyed (a process cannot create a second one).
#include <dlfcn.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/java/jvm.h"

namespace fw::java {
namespace {

struct Vm {
  JavaVM* vm = nullptr;
  std::string failure;
};

std::string Setting(const char* variable, const char* builtIn) {
  const char* v = std::getenv(variable);
  return v && *v ? v : builtIn;
}

// Reads, links and initialises the classes the boot scene calls first, while
// the game is still opening its window, instead of inside its first calls.
// Nothing is called on them; a class that is missing is the game's own lookup's
// to report.
void LoadStandIns(JNIEnv* env) {
  for (const char* name :
       {"com/sorbetix/fennwick/desktop/FennwickPlayer", "com/sorbetix/vexoinit/VexoSDKInit"}) {
    jclass c = env->FindClass(name);
    if (c)
      env->DeleteLocalRef(c);
    else
      env->ExceptionClear();
  }
}

Vm CreateVm() {
  std::string library = Setting("FENNWICK_JVM", FW_JVM_LIBRARY);
  // Never unloaded: the VM lives until the process ends.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return {nullptr, dlerror()};
  using Create = jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<Create>(dlsym(handle, "JNI_CreateJavaVM"));
  if (!create) return {nullptr, library + " has no JNI_CreateJavaVM"};

  std::string classPath = "-Djava.class.path=" + Setting("FENNWICK_CLASSPATH", FW_JAVA_CLASSPATH);
  std::vector<JavaVMOption> options = {
      {const_cast<char*>(classPath.c_str()), nullptr},
      // Leave SIGINT, SIGTERM, SIGHUP and SIGQUIT to the game.
      {const_cast<char*>("-Xrs"), nullptr},
      // No hsperfdata file in /tmp; one small collector for a few tiny objects.
      {const_cast<char*>("-XX:-UsePerfData"), nullptr},
      {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
  };
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint result = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (result != JNI_OK) return {nullptr, "JNI_CreateJavaVM failed with " + std::to_string(result)};
  LoadStandIns(env);
  vm->DetachCurrentThread();  // this worker ends here; users attach their own threads
  return {vm, ""};
}

std::once_flag gStarted;
std::shared_future<Vm> gVm;

// Detaches its thread from the VM when the thread ends.
struct Attachment {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  ~Attachment() {
    if (vm) vm->DetachCurrentThread();
  }
};

}  // namespace

void StartVm() {
  std::call_once(gStarted, [] { gVm = std::async(std::launch::async, CreateVm).share(); });
}

JNIEnv* Env(std::string& why) {
  thread_local Attachment attachment;
  if (attachment.env) return attachment.env;
  StartVm();
  const Vm& vm = gVm.get();
  if (!vm.vm) {
    why = vm.failure;
    return nullptr;
  }
  JNIEnv* env = nullptr;
  if (vm.vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    why = "cannot attach this thread to the Java VM";
    return nullptr;
  }
  attachment.vm = vm.vm;
  attachment.env = env;
  return env;
}

jobject HostActivity(JNIEnv* env) {
  jclass player = env->FindClass("com/sorbetix/fennwick/desktop/FennwickPlayer");
  if (!player) return nullptr;
  jfieldID field = env->GetStaticFieldID(player, "currentActivity",
                                         "Lcom/sorbetix/fennwick/desktop/HostActivity;");
  jobject activity = field ? env->GetStaticObjectField(player, field) : nullptr;
  env->DeleteLocalRef(player);
  return activity;
}

void PrepareForEngine(JNIEnv* env, const std::filesystem::path& dataDir) {
  jclass sdk = env->FindClass("com/sorbetix/vexoinit/VexoSDKInit");
  jfieldID field = sdk ? env->GetStaticFieldID(sdk, "OutputFile", "Ljava/lang/String;") : nullptr;
  if (!field) {
    env->ExceptionClear();  // the game's own lookup reports a missing stand-in
    if (sdk) env->DeleteLocalRef(sdk);
    return;
  }
  std::string file;
  if (!dataDir.empty()) {
    std::error_code ec;  // a folder that cannot be made shows as the stand-in's write error
    std::filesystem::create_directories(dataDir, ec);
    file = (dataDir / "telemetry.jsonl").string();
  }
  jstring text = env->NewStringUTF(file.c_str());
  env->SetStaticObjectField(sdk, field, text);
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(sdk);
}

}  // namespace fw::java
