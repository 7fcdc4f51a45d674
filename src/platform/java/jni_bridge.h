// The bridge over JNI (the embedded JVM on the desktop, the app's VM on Android).
// Main thread, as the bridge it implements (java_bridge.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/java_bridge.h"

namespace fw {

// nullptr when no VM can run, with the reason in `why`. On the desktop, the
// telemetry stand-in writes its messages to `dataDir`/telemetry.jsonl (nowhere
// without a data folder).
std::shared_ptr<JavaBridge> MakeJniBridge(const std::filesystem::path& dataDir, std::string& why);

}  // namespace fw
