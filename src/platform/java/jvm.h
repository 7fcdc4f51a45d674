// The Java VM the bridge talks to, and the calling thread's JNI environment.
// Desktop: one embedded JVM per process, loaded with dlopen (libjvm.so from the
// build's JDK, or $FENNWICK_JVM) so the game starts where Java is missing, with
// the stand-in jar on its class path (the build's, or $FENNWICK_CLASSPATH).
// Android: the app's own VM.
#pragma once

#include <jni.h>

#include <filesystem>
#include <string>

namespace fw::java {

// Begins starting the VM on a worker thread and returns at once; the first Env()
// waits for it. Calling it again does nothing. Any thread.
void StartVm();
// The calling thread's environment, attaching the thread on first use (and
// detaching it when the thread ends); nullptr when no VM could start, with the
// reason in `why`.
JNIEnv* Env(std::string& why);
// A local reference to the app's activity: the desktop stand-in's, or the
// Android host's; null with a pending Java exception when it cannot be reached.
jobject HostActivity(JNIEnv* env);

// Once per engine, before its first call: the desktop points the telemetry
// stand-in at the engine's data folder (telemetry.jsonl; nowhere without one).
void PrepareForEngine(JNIEnv* env, const std::filesystem::path& dataDir);

}  // namespace fw::java
