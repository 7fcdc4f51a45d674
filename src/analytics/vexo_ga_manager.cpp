// The telemetry calls, in the SDK's order: configuration, then each message as
// CreateMsg, its entries, PostMsg, CompleteMsg.
#include "analytics/vexo_ga_manager.h"

#include "common/common_tools.h"
#include "platform/app_info.h"
#include "platform/engine.h"
#include "platform/java_bridge.h"
#include "platform/log.h"

namespace Assets::Scripts::Manager {

using Common::CommonTools;
using Common::DateTime;

// Reports a launch's start and end through static calls on one Java class. Awake settles which
// instance stays, then InitSDK fills the class's static fields, starts the SDK, sends the start
// message and finally sets _isInit, which decides whether a quit is reported. Both messages use
// the packName stored by InitSDK, and the quit message also measures from its _startTime. The
// bridge is fetched again in each step, which ends early when there is none.
fw::Shared<fw::Handle<VexoGAManager>> VexoGAManager::instance_;

namespace {

std::int64_t TimeStampNow() { return CommonTools::ConvertTimeStamp(DateTime::Now()); }

// The SDK takes the stamp's low 32 bits where it wants an int.
std::int32_t Low32(std::int64_t stamp) { return static_cast<std::int32_t>(stamp); }

// The entries both messages open with, in order.
void SetCommonEntries(fw::JavaBridge& java, const fw::JavaClass& sdk, const std::string& packName,
                      const std::string& deviceCategory) {
  java.CallStatic(sdk, "SetMsg", {"game_id", ""});
  java.CallStatic(sdk, "SetMsg", {"pack_name", packName});
  java.CallStatic(sdk, "SetMsg", {"gaid", ""});
  java.CallStatic(sdk, "SetMsg", {"device_category", deviceCategory});
}

}  // namespace

void VexoGAManager::Describe(fw::TypeBuilder<VexoGAManager>& t) {
  t.Field("appId", &VexoGAManager::appId)
      .Field("appKey", &VexoGAManager::appKey)
      .SecretField("appSecret", &VexoGAManager::appSecret);
}

void VexoGAManager::Awake() {
  fw::Handle<VexoGAManager>& instance = *instance_;
  if (instance && instance.get() != this) {
    // The copy goes before InitSDK has run on it, so its own _isInit stays false and its quit
    // notice sends nothing.
    fw::DestroyImmediate(gameObject());
    return;
  }
  if (instance) return;
  // Claimed before the Java work, so a copy that wakes while this object lives still finds an
  // owner, even if InitSDK failed.
  instance = this;
  InitSDK();  // a Java error ends Awake here, so the object is not kept
  fw::DontDestroyOnLoad(gameObject());
}

// Only a launch whose start was reported reports its quit.
void VexoGAManager::OnApplicationQuit() {
  if (_isInit) GameQuit();
}

void VexoGAManager::InitSDK() {
  // After a success a further call does nothing. After a Java error the flag is still false, so a
  // further call goes through the whole setup again.
  if (_isInit) return;
  fw::JavaBridge* java = fw::JavaBridge::Current();
  if (!java) return;  // no Java here: the bridge has said so once
  packName = fw::Application::identifier();
  // Stamped before any Java call, so the time online includes the SDK's own setup.
  _startTime = TimeStampNow();
  fw::Log::Info("Game Start Time: " + std::to_string(Low32(_startTime)));

  fw::JavaObject application = java->Call(java->GetActivity(), "getApplication");
  fw::Log::Info("Vexo Application" + java->ToString(application));
  fw::JavaClass sdk = java->FindClass(kSdkClass);
  // InitVexoSDK is called without arguments, so the application, region, id, key and secret have
  // to be in place on the class before it.
  java->SetStaticObject(sdk, "appIn", application);
  java->CallStatic(sdk, "SetDefaultRegion");
  java->SetStaticLong(sdk, "AppId", appId);
  // Read back from the Java class, so the log shows what arrived there and not merely the scene's
  // value. The key and the secret are not logged here; keep it so.
  fw::Log::Info("Vexo App Id: " + std::to_string(java->GetStaticLong(sdk, "AppId")));
  java->SetStaticString(sdk, "AppKey", appKey);
  java->SetStaticString(sdk, "AppSecret", appSecret, fw::Secrecy::Secret);
  java->CallStatic(sdk, "InitVexoSDK");
  GameStart();
  // Set last, because an error in any call above, GameStart's included, must leave the launch
  // counted as not reported.
  _isInit = true;
  fw::Log::Info("Vexo GA Init Success!");
}

void VexoGAManager::GameStart() {
  fw::JavaBridge* bridge = fw::JavaBridge::Current();
  if (!bridge) return;
  fw::JavaBridge& java = *bridge;
  fw::JavaClass sdk = java.FindClass(kSdkClass);
  java.CallStatic(sdk, "CreateMsg");
  SetCommonEntries(java, sdk, packName, GetDeviceCate());
  java.CallStatic(sdk, "SetMsg", {"enter_id", ""});
  java.CallStatic(sdk, "SetMsgInt", {"client_time", Low32(TimeStampNow())});
  java.CallStatic(sdk, "PostMsg", {"10001", "101"});
  java.CallStatic(sdk, "CompleteMsg");
  fw::Log::Info("========== Game Start Vexo");
}

// Relies on InitSDK having run: without it packName would be empty and _startTime still 0, making
// the time online the whole time stamp.
void VexoGAManager::GameQuit() {
  fw::JavaBridge* bridge = fw::JavaBridge::Current();
  if (!bridge) return;
  // One reading serves both entries, so the duration and client_time describe the same moment. The
  // difference is taken on the full 64-bit stamps: a start at 1000 and a quit at 1600 give 600.
  std::int64_t now = TimeStampNow();
  fw::JavaBridge& java = *bridge;
  fw::JavaClass sdk = java.FindClass(kSdkClass);
  java.CallStatic(sdk, "CreateMsg");
  SetCommonEntries(java, sdk, packName, GetDeviceCate());
  java.CallStatic(sdk, "SetMsg", {"uin", ""});
  java.CallStatic(sdk, "SetMsg", {"role_name", ""});
  java.CallStatic(sdk, "SetMsg", {"role_id", ""});
  java.CallStatic(sdk, "SetMsgInt", {"allonline_time", now - _startTime});
  java.CallStatic(sdk, "SetMsgInt", {"client_time", Low32(now)});
  java.CallStatic(sdk, "PostMsg", {"60001", "601"});
  java.CallStatic(sdk, "CompleteMsg");
  fw::Log::Info("========== Game Quit Vexo");
}

std::string VexoGAManager::GetDeviceCate() const {
  if (fw::Application::deviceType() != fw::DeviceType::Handheld) return "pc";
  // Only the start of the model counts, and case matters: "iPad13,1" gives "tablet", "iPhone14,2"
  // gives "phone".
  return fw::Application::deviceModel().starts_with("iPad") ? "tablet" : "phone";
}

}  // namespace Assets::Scripts::Manager
