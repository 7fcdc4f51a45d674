// Session telemetry: reports the start and the end of every launch to the Vexo
// telemetry SDK on the Java side of the app, through the Java bridge. The SDK's
// configuration is passed once, the game-start message sent right after, and the
// game-quit message, with the launch's seconds online, when the app quits.
// Survives scene changes; a copy created later removes itself and sends nothing.
// A Java error (a missing class, field or method) ends the step it happens in:
// during initialisation nothing more is sent and the object does not survive.
// Where Java cannot run at all, the bridge warns once and nothing is sent.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/shared.h"

namespace Assets::Scripts::Manager {

class VexoGAManager : public fw::Component {
  FW_COMPONENT(VexoGAManager)
 public:
  static constexpr std::string_view kSdkClass = "com.sorbetix.vexoinit.VexoSDKInit";

  static void Describe(fw::TypeBuilder<VexoGAManager>& t);
  // The instance that owns the bridge; empty until one is created.
  static fw::Handle<VexoGAManager> Instance() { return *instance_; }

  // Configuration of each app build, set in the scene. `appSecret` is a secret field.
  std::int64_t appId = 0;
  std::string appKey;
  std::string appSecret;
  std::string packName;  // filled in by InitSDK

  void Awake() override;
  void OnApplicationQuit() override;

  void InitSDK();
  void GameStart();
  void GameQuit();
  // "tablet" for a handheld whose model begins with "iPad", "phone" for any
  // other handheld, "pc" for every other kind of device.
  std::string GetDeviceCate() const;

  bool isInit() const { return _isInit; }

 private:
  bool _isInit = false;
  std::int64_t _startTime = 0;  // the default time stamp

  static fw::Shared<fw::Handle<VexoGAManager>> instance_;
};

}  // namespace Assets::Scripts::Manager
